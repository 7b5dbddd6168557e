#include "config/app_theme.h"
#include "widgets/elided_label.h"
#include "widgets/stat_card.h"

#include <QAbstractAnimation>
#include <QGraphicsEffect>
#include <QTest>

class StatCardTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::lightTheme(); }

    void topRowShowsOnlyWhatIsGiven_data()
    {
        QTest::addColumn<std::optional<QString>>("trend");
        QTest::addColumn<bool>("alert");
        QTest::newRow("plain") << std::optional<QString>() << false;
        QTest::newRow("trend") << std::optional<QString>(QStringLiteral("+12%")) << false;
        QTest::newRow("alert") << std::optional<QString>() << true;
        QTest::newRow("trend and alert") << std::optional<QString>(QStringLiteral("+3")) << true;
    }

    void topRowShowsOnlyWhatIsGiven()
    {
        QFETCH(std::optional<QString>, trend);
        QFETCH(bool, alert);
        StatCard card(QStringLiteral("Low Stock Items"), QStringLiteral("4"), QStringLiteral("warning"),
                      QColor(AppTheme::warning), trend, alert);
        card.resize(280, card.sizeHint().height());
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QCOMPARE(card.isTrendBadgeShown(), trend.has_value());
        QCOMPARE(card.isAlertBadgeShown(), alert);
        QCOMPARE(card.hasAlertBorder(), alert);
        QCOMPARE(card.findChild<QWidget*>(QStringLiteral("trendBadge"))->isVisible(), trend.has_value());
        QCOMPARE(card.findChild<QWidget*>(QStringLiteral("alertBadge"))->isVisible(), alert);
        QVERIFY(card.findChild<QWidget*>(QStringLiteral("statCardIcon"))->isVisible());
        if (trend)
            QCOMPARE(card.findChild<QLabel*>(QStringLiteral("trendText"))->text(), *trend);
        QCOMPARE(card.accessibleName(), QStringLiteral("Low Stock Items"));
    }

    void settersUpdateTheTileLive()
    {
        StatCard card(QStringLiteral("Today's Sales"), QStringLiteral("UGX 0"),
                      QStringLiteral("attach_money"), QColor(AppTheme::primary));
        card.resize(280, card.sizeHint().height());
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        card.setValue(QStringLiteral("UGX 1,500"));
        card.setTrend(QStringLiteral("+8%"));
        card.setAlert(true);
        QCOMPARE(card.findChild<ElidedLabel*>(QStringLiteral("statCardValue"))->fullText(),
                 QStringLiteral("UGX 1,500"));
        QVERIFY(card.isTrendBadgeShown());
        QVERIFY(card.findChild<QWidget*>(QStringLiteral("alertBadge"))->isVisible());
        QVERIFY(card.accessibleDescription().startsWith(QStringLiteral("UGX 1,500")));
        card.setTrend(std::nullopt);
        card.setAlert(false);
        QVERIFY(!card.findChild<QWidget*>(QStringLiteral("trendBadge"))->isVisible());
        QVERIFY(!card.findChild<QWidget*>(QStringLiteral("alertBadge"))->isVisible());
    }

    // The alert's highlight sweeps a few times and then rests: an idle window repaints nothing.
    void alertHighlightComesToRest()
    {
        StatCard card(QStringLiteral("Low Stock Items"), QStringLiteral("4"), QStringLiteral("warning"),
                      QColor(AppTheme::warning), std::nullopt, true);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        auto* highlight =
            card.findChild<QWidget*>(QStringLiteral("alertBadge"))->findChild<QAbstractAnimation*>();
        QVERIFY(highlight);
        QCOMPARE(highlight->state(), QAbstractAnimation::Running);
        QVERIFY2(highlight->totalDuration() > 0, "a highlight without end repaints the badge forever");
    }

    // The figure first shrinks to fit; a value too long even then is cut with an ellipsis.
    void longValuesAreCutOnOneLine()
    {
        StatCard card(QStringLiteral("Total Inventory Value of Every Batch in Stock"),
                      QStringLiteral("UGX 1,234,567,890,123,456,789,012,345"), QStringLiteral("inventory_2"),
                      QColor(AppTheme::secondary));
        card.resize(180, card.sizeHint().height());
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        auto* value = card.findChild<ElidedLabel*>(QStringLiteral("statCardValue"));
        auto* title = card.findChild<ElidedLabel*>(QStringLiteral("statCardTitle"));
        QVERIFY(value->isElided());
        QVERIFY(title->isElided());
        QCOMPARE(value->height(), value->fontMetrics().height());
    }

    // The entrance effect must go away when it is done, or the tile would be drawn through an
    // off-screen pixmap for ever.
    void entranceEndsWithoutAnEffect()
    {
        StatCard card(QStringLiteral("Expiring Soon"), QStringLiteral("2"), QStringLiteral("event_busy"),
                      QColor(AppTheme::error));
        card.resize(280, card.sizeHint().height());
        card.show();
        QVERIFY(card.graphicsEffect());
        QVERIFY(QTest::qWaitFor([&] { return card.graphicsEffect() == nullptr; }, 3000));
    }
};

QTEST_MAIN(StatCardTest)
#include "stat_card_test.moc"
