#include "views/reports/report_section.h"

#include "config/app_theme.h"
#include "widgets/progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr QRgb pdfRed = AppTheme::error;
constexpr QRgb excelGreen = AppTheme::primary;

QToolButton* exportButton(const QString& text, const QString& objectName, const QString& iconName, QRgb color,
                          QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(AppTheme::icon(iconName, QColor::fromRgba(color), 24));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(text);
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(40, 40);
    button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 10px; }"
                                         "QToolButton:hover { background: %2; }"
                                         "QToolButton:pressed { background: %3; }")
                              .arg(AppTheme::css(AppTheme::tint(color, 0.08)),
                                   AppTheme::css(AppTheme::tint(color, 0.16)),
                                   AppTheme::css(AppTheme::tint(color, 0.24))));
    return button;
}

} // namespace

ExportIndicator::ExportIndicator(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("exportIndicator"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(8);
    m_ring = new ProgressRing(QColor::fromRgb(AppTheme::primary), 18, this);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("exportIndicatorText"));
    AppTheme::setStyleProperty(m_label, "textStyle", QStringLiteral("caption"));
    row->addWidget(m_ring);
    row->addWidget(m_label);
    hide();
}

void ExportIndicator::begin()
{
    ++m_running;
    m_label->setText(QStringLiteral("Exporting…"));
    setAccessibleName(m_label->text());
    show();
}

void ExportIndicator::setProgress(qint64 done, qint64 total)
{
    if (m_running == 0)
        return;
    const int percent = total > 0 ? int(std::clamp<qint64>(done * 100 / total, 0, 100)) : 0;
    m_label->setText(QStringLiteral("Exporting… %1%").arg(percent));
    setAccessibleName(m_label->text());
}

void ExportIndicator::end()
{
    m_running = qMax(0, m_running - 1);
    if (m_running == 0)
        hide();
}

QString ExportIndicator::text() const
{
    return m_label->text();
}

ReportSection::ReportSection(const QString& title, Exports exports, QWidget* parent)
    : QWidget(parent), m_title(title)
{
    setObjectName(QStringLiteral("reportSection"));
    AppTheme::makeCard(this, 0);
    setAccessibleName(title);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    AppTheme::setStyleProperty(heading, "textStyle", QStringLiteral("title"));
    header->addWidget(heading, 1);
    if (exports == Exports::PdfAndExcel) {
        m_indicator = new ExportIndicator(this);
        header->addWidget(m_indicator);
        m_pdfButton = exportButton(QStringLiteral("Export PDF"), QStringLiteral("exportPdfButton"),
                                   QStringLiteral("picture_as_pdf"), pdfRed, this);
        m_excelButton = exportButton(QStringLiteral("Export Excel"), QStringLiteral("exportExcelButton"),
                                     QStringLiteral("table_view"), excelGreen, this);
        header->addWidget(m_pdfButton);
        header->addWidget(m_excelButton);
        connect(m_pdfButton, &QToolButton::clicked, this, &ReportSection::pdfRequested);
        connect(m_excelButton, &QToolButton::clicked, this, &ReportSection::excelRequested);
    }
    column->addLayout(header);

    m_body = new QVBoxLayout;
    m_body->setSpacing(12);
    column->addLayout(m_body, 1);
}
