#pragma once

#include "documents/page_metrics.h"
#include "documents/printable_document.h"
#include "platform/print_service.h"

#include <QDialog>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QThreadPool>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;

// The print preview: one page at a time, painted when it is shown (and the next one ahead), on a
// thread of its own, so that a document of hundreds of pages opens at once and holds a few page
// images, never all of them. Print and Save PDF are handed to the caller.
class DocumentPreviewDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentPreviewDialog)
public:
    struct Actions {
        std::function<void(QWidget* dialog)> print;
        std::function<void(QWidget* dialog)> savePdf;
    };

    // `pages` is the document laid out with `metrics` (at the PDF writer's resolution).
    DocumentPreviewDialog(const QString& jobName, std::shared_ptr<const PrintableDocument> document,
                          std::shared_ptr<const DocumentPages> pages, const PageMetrics& metrics,
                          Actions actions, QWidget* parent = nullptr);
    ~DocumentPreviewDialog() override;

    int pageCount() const;
    int currentPage() const { return m_current; } // from 0
    void showPage(int index);
    // How many different pages have been painted so far.
    int paintedPages() const { return int(m_paintedPages.size()); }
    // Pages asked for and not yet delivered; pages are asked for only when one is shown.
    bool isPainting() const { return !m_pending.isEmpty(); }
    // The image of the current page, once painted.
    QImage currentImage() const;
    // 1 shows the page as wide as the window allows, but never above half as large again as the
    // paper (a narrow roll stays readable whole); Zoom In and Zoom Out step from there.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);

    // Paints one page of laid-out pages into an image of the given width in pixels (any thread).
    static QImage paintPage(const DocumentPages& pages, const PageMetrics& metrics, const QPageLayout& layout,
                            int index, int widthPx, qreal devicePixelRatio = 1);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int targetWidth() const;
    void request(int index);
    void showImage();

    std::shared_ptr<const PrintableDocument> m_document;
    std::shared_ptr<const DocumentPages> m_pages;
    PageMetrics m_metrics;
    QPageLayout m_layout;
    Actions m_actions;
    QThreadPool m_painter;       // one thread: pages are painted one at a time
    QHash<int, QImage> m_images; // a few pages around the current one
    QSet<quint64> m_pending;     // page and width of the images being painted
    int m_current = 0;
    QSet<int> m_paintedPages;
    int m_imageWidth = 0;
    double m_zoom = 1;
    bool m_focusPlaced = false;

    QScrollArea* m_scroll = nullptr;
    QLabel* m_page = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageTotal = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_zoomOut = nullptr;
    QPushButton* m_zoomIn = nullptr;
};
