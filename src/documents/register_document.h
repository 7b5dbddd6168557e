#pragma once

#include "documents/printable_document.h"
#include "documents/report_letterhead.h"

#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>

// One part of a register as it is printed: a drug's page of the classified drugs book, or the
// prescription register of a period.
struct RegisterSection {
    QString title;       // "Morphine 10 mg/ml Injection"
    QStringList details; // lines under the title: the class, the registration number, the opening balance
    QStringList header;
    QList<Qt::Alignment> alignments; // per column; left where none is given
    QList<QStringList> rows;
    QStringList closing; // lines under the table: the closing balance, the signatures

    bool operator==(const RegisterSection&) const = default;
};

// A register laid out for an inspector: landscape A4, the pharmacy's name and address, the
// register's title and period on every page, each section starting on a page of its own with its
// title and details, the table's heading row repeated on each page, and at every foot the line of
// who printed it when and "Page n of m". An empty section still prints, saying "No entries".
class RegisterDocument final : public PrintableDocument {
public:
    RegisterDocument(QString title, QString periodLine, QString printedLine, ReportLetterhead letterhead,
                     QList<RegisterSection> sections);

    const QString& title() const { return m_title; }
    const QList<RegisterSection>& sections() const { return m_sections; }

    QPageLayout pageLayout() const override;
    std::unique_ptr<DocumentPages> layOut(const PageMetrics& metrics,
                                          WorkProgress* progress = nullptr) const override;

private:
    QString m_title;
    QString m_periodLine;
    QString m_printedLine;
    ReportLetterhead m_letterhead;
    QList<RegisterSection> m_sections;
};
