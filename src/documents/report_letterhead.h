#pragma once

#include <QString>

class PageCanvas;
class PageMetrics;

// The pharmacy's name and address as the top lines of a report's first page (from the company
// settings), with a rule under them. Empty settings print nothing.
struct ReportLetterhead {
    QString name;
    QString address; // may hold line breaks

    bool isEmpty() const { return name.trimmed().isEmpty() && address.trimmed().isEmpty(); }
    // The height it takes in the given width, the gap below it included.
    double height(const PageMetrics& metrics, double width) const;
    // Paints it from the top edge y; gives the height used (the same as height()).
    double paint(PageCanvas& canvas, double y, double width) const;

    bool operator==(const ReportLetterhead&) const = default;
};
