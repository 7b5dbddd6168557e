#include "views/reports/podium_card.h"

#include "config/app_theme.h"
#include "widgets/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

constexpr int medalSize = 30;

// A medal: a ribbon under a disc of the place's colour with its number.
QPixmap medalPixmap(int place, const QColor& color, qreal ratio)
{
    QPixmap pixmap(QSize(medalSize, medalSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color.darker(125));
    QPainterPath ribbon;
    ribbon.moveTo(8, 0);
    ribbon.lineTo(13, 0);
    ribbon.lineTo(16, 10);
    ribbon.lineTo(19, 0);
    ribbon.lineTo(24, 0);
    ribbon.lineTo(19, 13);
    ribbon.lineTo(13, 13);
    ribbon.closeSubpath();
    painter.drawPath(ribbon);
    const QRectF disc(6, 10, 20, 20);
    painter.setBrush(color);
    painter.drawEllipse(disc);
    painter.setPen(QPen(color.lighter(140), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(disc.adjusted(2.5, 2.5, -2.5, -2.5));
    painter.setPen(Qt::white);
    painter.setFont(AppTheme::font(11, 700));
    painter.drawText(disc, Qt::AlignCenter, QString::number(place));
    return pixmap;
}

// The title without its leading medal emoji, which the painted medal stands for.
QString titleText(const QString& title)
{
    const qsizetype space = title.indexOf(QLatin1Char(' '));
    return space > 0 && title.at(0).isSurrogate() ? title.mid(space + 1) : title;
}

} // namespace

PodiumCard::PodiumCard(int place, const QString& title, const QColor& color, QWidget* parent)
    : QWidget(parent), m_place(place), m_title(title), m_color(color)
{
    setObjectName(QStringLiteral("podiumCard"));
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    m_medal = new QLabel(this);
    m_medal->setFixedSize(medalSize, medalSize);
    m_medal->setPixmap(medalPixmap(place, color, devicePixelRatioF()));
    m_titleLabel = new ElidedLabel(titleText(title), this);
    m_titleLabel->setObjectName(QStringLiteral("podiumTitle"));
    m_titleLabel->setAccessibleName(title);
    m_titleLabel->setFont(AppTheme::font(24, 600));
    m_titleLabel->setStyleSheet(
        QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textSecondary).name()));
    top->addWidget(m_medal);
    top->addWidget(m_titleLabel, 1);
    column->addLayout(top);

    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("podiumDrugName"));
    m_name->setFont(AppTheme::font(16, 700));
    m_name->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgb(AppTheme::textPrimary).name()));
    m_name->setFixedHeight(QFontMetrics(m_name->font()).lineSpacing() * 2 + 2);
    m_name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(m_name);

    m_revenue = new QLabel(this);
    m_revenue->setObjectName(QStringLiteral("podiumRevenue"));
    m_revenue->setFont(AppTheme::font(18, 600));
    m_revenue->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    column->addWidget(m_revenue);
}

void PodiumCard::setEntry(const QString& drugName, const QString& revenue)
{
    m_drugName = drugName;
    m_revenue->setText(revenue);
    setAccessibleDescription(drugName + QStringLiteral(", ") + revenue);
    refreshName();
}

QString PodiumCard::revenue() const
{
    return m_revenue->text();
}

void PodiumCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppTheme::tint(m_color, 0.30), 2));
    painter.setBrush(QColor::fromRgb(AppTheme::surface));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
}

void PodiumCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // On a narrow window the title gives up a few pixels of size before it would be cut.
    const int room = width() - 40 - medalSize - 8 - 4; // elision measures a hair wider than the advance
    int size = 24;
    while (size > 18 &&
           QFontMetrics(AppTheme::font(size, 600)).horizontalAdvance(m_titleLabel->fullText()) > room)
        --size;
    if (size != m_titleLabel->font().pixelSize())
        m_titleLabel->setFont(AppTheme::font(size, 600));
    refreshName();
}

void PodiumCard::refreshName()
{
    const int width = m_name->width() > 0 ? m_name->width() : 160;
    const QFontMetrics metrics(m_name->font());
    QTextLayout layout(m_drugName, m_name->font());
    layout.beginLayout();
    QStringList lines;
    int consumed = 0;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == 1) {
            // The second line takes the rest, cut where it runs out.
            lines.append(metrics.elidedText(m_drugName.mid(consumed), Qt::ElideRight, width));
            break;
        }
        lines.append(m_drugName.mid(line.textStart(), line.textLength()).trimmed());
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    m_name->setText(lines.join(QLatin1Char('\n')));
    m_name->setToolTip(
        m_name->text().replace(QLatin1Char('\n'), QLatin1Char(' ')) == m_drugName ? QString() : m_drugName);
}
