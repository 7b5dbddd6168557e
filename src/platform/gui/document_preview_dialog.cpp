#include "platform/gui/document_preview_dialog.h"

#include "documents/page_canvas.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPromise>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace {

QPushButton* button(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAccessibleName(text);
    b->setAutoDefault(false);
    return b;
}

} // namespace

DocumentPreviewDialog::DocumentPreviewDialog(const QString& jobName,
                                             std::shared_ptr<const PrintableDocument> document,
                                             std::shared_ptr<const DocumentPages> pages,
                                             const PageMetrics& metrics, Actions actions, QWidget* parent)
    : QDialog(parent), m_document(std::move(document)), m_pages(std::move(pages)), m_metrics(metrics),
      m_layout(m_document->pageLayout()), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("documentPreview"));
    setWindowTitle(jobName);
    setAccessibleName(jobName);
    m_painter.setMaxThreadCount(1);
    // A page's width and height, within the screen.
    QSize size(900, 1000);
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        size = size.boundedTo(QSize(available.width() * 95 / 100, available.height() * 92 / 100));
    }
    resize(size);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    m_previous = button(QStringLiteral("Previous"), QStringLiteral("previewPrevious"), this);
    m_next = button(QStringLiteral("Next"), QStringLiteral("previewNext"), this);
    auto* pageLabel = new QLabel(QStringLiteral("Page"), this);
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("previewPage"));
    m_pageBox->setAccessibleName(QStringLiteral("Page"));
    m_pageBox->setRange(1, std::max(1, pageCount()));
    pageLabel->setBuddy(m_pageBox);
    m_pageTotal = new QLabel(QStringLiteral("of %1").arg(pageCount()), this);
    m_pageTotal->setObjectName(QStringLiteral("previewPageTotal"));
    auto* print = button(QStringLiteral("Print..."), QStringLiteral("previewPrint"), this);
    print->setToolTip(QStringLiteral("Print (Enter or Ctrl+P)"));
    m_print = print;
    auto* save = button(QStringLiteral("Save PDF..."), QStringLiteral("previewSave"), this);
    m_zoomOut = button(QStringLiteral("Zoom Out"), QStringLiteral("previewZoomOut"), this);
    m_zoomOut->setToolTip(QStringLiteral("Zoom Out (Ctrl+-)"));
    m_zoomIn = button(QStringLiteral("Zoom In"), QStringLiteral("previewZoomIn"), this);
    m_zoomIn->setToolTip(QStringLiteral("Zoom In (Ctrl++)"));
    auto* close = button(QStringLiteral("Close"), QStringLiteral("previewClose"), this);
    // Print first, so that no window width pushes it out of sight.
    bar->addWidget(print);
    bar->addWidget(save);
    bar->addSpacing(12);
    bar->addWidget(m_previous);
    bar->addWidget(pageLabel);
    bar->addWidget(m_pageBox);
    bar->addWidget(m_pageTotal);
    bar->addWidget(m_next);
    bar->addSpacing(12);
    bar->addWidget(m_zoomOut);
    bar->addWidget(m_zoomIn);
    bar->addStretch(1);
    bar->addWidget(close);
    layout->addLayout(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("previewScroll"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_page = new QLabel(m_scroll);
    m_page->setObjectName(QStringLiteral("previewPageImage"));
    m_page->setAccessibleName(QStringLiteral("Page preview"));
    m_scroll->setWidget(m_page);
    layout->addWidget(m_scroll, 1);

    connect(m_previous, &QPushButton::clicked, this, [this] { showPage(m_current - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_current + 1); });
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) { showPage(value - 1); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(print, &QPushButton::clicked, this, [this] {
        if (m_actions.print)
            m_actions.print(this);
    });
    auto* printKey = new QShortcut(QKeySequence::Print, this);
    connect(printKey, &QShortcut::activated, print, &QPushButton::click);
    constexpr double zoomStep = 1.25;
    connect(m_zoomIn, &QPushButton::clicked, this, [this] { setZoom(m_zoom * zoomStep); });
    connect(m_zoomOut, &QPushButton::clicked, this, [this] { setZoom(m_zoom / zoomStep); });
    for (const QKeySequence& keys :
         {QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)})
        connect(new QShortcut(keys, this), &QShortcut::activated, m_zoomIn, &QPushButton::click);
    connect(new QShortcut(QKeySequence::ZoomOut, this), &QShortcut::activated, m_zoomOut,
            &QPushButton::click);
    connect(save, &QPushButton::clicked, this, [this] {
        if (m_actions.savePdf)
            m_actions.savePdf(this);
    });
    m_previous->setEnabled(false);
    m_next->setEnabled(pageCount() > 1);
}

void DocumentPreviewDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Enter prints: the focus starts on "Print...", not on the first field of the bar.
    if (!m_focusPlaced) {
        m_focusPlaced = true;
        m_print->setFocus(Qt::OtherFocusReason);
    }
    showPage(m_current); // painted at the width the window has now that it is shown
}

void DocumentPreviewDialog::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    m_zoomOut->setEnabled(m_zoom > 0.25);
    m_zoomIn->setEnabled(m_zoom < 4.0);
    showPage(m_current);
}

DocumentPreviewDialog::~DocumentPreviewDialog()
{
    m_painter.clear();
    m_painter.waitForDone();
}

int DocumentPreviewDialog::pageCount() const
{
    return m_pages->pageCount();
}

QImage DocumentPreviewDialog::currentImage() const
{
    return m_images.value(m_current);
}

QImage DocumentPreviewDialog::paintPage(const DocumentPages& pages, const PageMetrics& metrics,
                                        const QPageLayout& layout, int index, int widthPx,
                                        qreal devicePixelRatio)
{
    const QRect full = layout.fullRectPixels(metrics.dpi());
    const QRect printable = layout.paintRectPixels(metrics.dpi());
    const double scale = widthPx * devicePixelRatio / double(full.width());
    QImage image(int(std::lround(full.width() * scale)), int(std::lround(full.height() * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    // Fonts are sized by the image's resolution: that of the layout, which the painter then scales.
    const int dotsPerMeter = int(std::lround(metrics.dpi() / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(scale, scale);
        painter.translate(printable.topLeft());
        painter.setPen(Qt::black);
        PageCanvas canvas(painter, metrics);
        pages.paintPage(canvas, index);
    }
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

int DocumentPreviewDialog::targetWidth() const
{
    const int available = std::max(240, m_scroll->viewport()->width() - 24);
    const double paper = m_layout.fullRectPoints().width() / 72.0 * logicalDpiX();
    const double fitted = std::min(double(available), paper * 1.5);
    return std::max(60, int(std::lround(fitted * m_zoom)));
}

void DocumentPreviewDialog::showPage(int index)
{
    if (pageCount() == 0)
        return;
    index = std::clamp(index, 0, pageCount() - 1);
    m_current = index;
    {
        const QSignalBlocker blocker(m_pageBox);
        m_pageBox->setValue(index + 1);
    }
    m_previous->setEnabled(index > 0);
    m_next->setEnabled(index + 1 < pageCount());
    const int width = targetWidth();
    if (width != m_imageWidth) {
        m_imageWidth = width;
        m_images.clear();
    }
    // Keep the pages next to this one; drop the rest.
    for (auto it = m_images.begin(); it != m_images.end();) {
        if (std::abs(it.key() - index) > 2)
            it = m_images.erase(it);
        else
            ++it;
    }
    request(index);
    if (index + 1 < pageCount())
        request(index + 1); // the page the user most likely turns to next
    showImage();
}

void DocumentPreviewDialog::request(int index)
{
    const quint64 key = quint64(index) << 32 | quint32(m_imageWidth);
    if (m_images.contains(index) || m_pending.contains(key))
        return;
    auto promise = std::make_shared<QPromise<QImage>>();
    promise->start();
    const int width = m_imageWidth;
    const qreal ratio = devicePixelRatioF();
    m_painter.start([promise, pages = m_pages, metrics = m_metrics, layout = m_layout, index, width, ratio] {
        promise->addResult(paintPage(*pages, metrics, layout, index, width, ratio));
        promise->finish();
    });
    QFuture<QImage> future = promise->future();
    m_pending.insert(key);
    future.then(this, [this, index, width, key](const QImage& image) {
        m_pending.remove(key);
        m_paintedPages.insert(index);
        if (width != m_imageWidth || std::abs(index - m_current) > 2)
            return; // the window was resized or the user went on meanwhile
        m_images.insert(index, image);
        if (index == m_current)
            showImage();
    });
}

void DocumentPreviewDialog::showImage()
{
    const QImage image = m_images.value(m_current);
    if (image.isNull()) {
        m_page->setText(QStringLiteral("Preparing page %1...").arg(m_current + 1));
        m_page->adjustSize();
        return;
    }
    m_page->setPixmap(QPixmap::fromImage(image));
    m_page->adjustSize();
}

void DocumentPreviewDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (targetWidth() != m_imageWidth)
        showPage(m_current);
}

void DocumentPreviewDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter prints, the keypad's too (at a till it is often the nearest key); Enter in the page
    // field goes to the page typed there.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!m_pageBox->isAncestorOf(focusWidget()) && focusWidget() != m_pageBox)
            m_print->click();
        return;
    }
    switch (event->key()) {
    case Qt::Key_PageDown:
        showPage(m_current + 1);
        return;
    case Qt::Key_PageUp:
        showPage(m_current - 1);
        return;
    case Qt::Key_Home:
        showPage(0);
        return;
    case Qt::Key_End:
        showPage(pageCount() - 1);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
