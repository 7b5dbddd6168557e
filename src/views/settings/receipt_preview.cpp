#include "views/settings/receipt_preview.h"

#include "config/app_theme.h"

#include <QLabel>
#include <QLayoutItem>
#include <QVBoxLayout>

namespace {

QLabel* line(const QString& text, int size, int weight, QRgb color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(AppTheme::font(size, weight));
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(QColor::fromRgba(color).name()));
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

QFrame* rule(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFixedHeight(1);
    frame->setStyleSheet(
        QStringLiteral("background: %1; border: none;").arg(QColor::fromRgb(AppTheme::border).name()));
    return frame;
}

} // namespace

ReceiptPreview::ReceiptPreview(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("receiptPreview"));
    setFixedWidth(boxWidth);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(
        QStringLiteral(
            "#receiptPreview { background: palette(base); border: 1px solid %1; border-radius: 8px; }")
            .arg(QColor::fromRgb(AppTheme::border).name()));
    AppTheme::addShadow(this, 3);
    setAccessibleName(QStringLiteral("Receipt Preview"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(20, 20, 20, 20);
    m_layout->setSpacing(4);
}

void ReceiptPreview::setLines(const QList<ReceiptPreviewLine>& lines, const QImage& logo)
{
    m_lines = lines;
    m_showsPicture = false;
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    using Kind = ReceiptPreviewLine::Kind;
    for (const ReceiptPreviewLine& entry : lines) {
        switch (entry.kind) {
        case Kind::Logo: {
            auto* picture = new QLabel(this);
            picture->setObjectName(QStringLiteral("receiptPreviewLogo"));
            picture->setFixedSize(logoSide, logoSide);
            picture->setAlignment(Qt::AlignCenter);
            if (!logo.isNull()) {
                const qreal ratio = devicePixelRatioF();
                QPixmap pixmap = QPixmap::fromImage(logo.scaled(
                    QSize(logoSide, logoSide) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
                pixmap.setDevicePixelRatio(ratio);
                picture->setPixmap(pixmap);
                picture->setAccessibleName(QStringLiteral("Company logo"));
                m_showsPicture = true;
            } else {
                picture->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;")
                                           .arg(QColor::fromRgb(AppTheme::chip).name()));
                picture->setPixmap(AppTheme::pixmap(QStringLiteral("local_pharmacy"),
                                                    QColor::fromRgb(AppTheme::textHint), 30));
                picture->setAccessibleName(QStringLiteral("Logo placeholder"));
            }
            m_layout->addWidget(picture, 0, Qt::AlignHCenter);
            m_layout->addSpacing(4);
            break;
        }
        case Kind::CompanyName:
            m_layout->addWidget(line(entry.text, 17, 700, AppTheme::textPrimary, this));
            break;
        case Kind::Slogan:
            m_layout->addWidget(line(entry.text, 11, 400, AppTheme::textHint, this));
            break;
        case Kind::Address:
            m_layout->addWidget(line(entry.text, 11, 400, AppTheme::textSecondary, this));
            break;
        case Kind::Phone:
        case Kind::Tin:
        case Kind::ReceiptNumber:
        case Kind::Date:
            m_layout->addWidget(line(entry.text, 12, 400, AppTheme::textPrimary, this));
            break;
        case Kind::Heading:
            m_layout->addWidget(line(entry.text, 14, 700, AppTheme::textPrimary, this));
            break;
        case Kind::Items:
            m_layout->addWidget(line(entry.text, 12, 400, AppTheme::textHint, this));
            break;
        case Kind::Footer:
            m_layout->addWidget(line(entry.text, 12, 500, AppTheme::textSecondary, this));
            break;
        case Kind::Rule:
            m_layout->addSpacing(6);
            m_layout->addWidget(rule(this));
            m_layout->addSpacing(6);
            break;
        }
    }
}

QStringList ReceiptPreview::shownTexts() const
{
    QStringList texts;
    for (const ReceiptPreviewLine& entry : m_lines) {
        switch (entry.kind) {
        case ReceiptPreviewLine::Kind::Logo:
            texts << QStringLiteral("[logo]");
            break;
        case ReceiptPreviewLine::Kind::Rule:
            texts << QStringLiteral("---");
            break;
        default:
            texts << entry.text;
        }
    }
    return texts;
}
