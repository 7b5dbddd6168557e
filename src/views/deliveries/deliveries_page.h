#pragma once

#include <QWidget>

class DeliveryLineEditor;
class DeliveryLinesModel;
class FormField;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class ScreenScaffold;

// Goods in: one supplier document (its reference required) with its lines, typed by keyboard,
// received in one step. Each line adds units to a batch or brings a new batch of a known drug;
// the whole delivery is stored or, when any line is refused, none of it.
class DeliveriesPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeliveriesPage)
public:
    explicit DeliveriesPage(QWidget* parent = nullptr);

    ScreenScaffold* scaffold() const { return m_scaffold; }
    QLineEdit* referenceField() const { return m_reference; }
    QString referenceMessage() const;
    DeliveryLineEditor* lineEditor() const { return m_editor; }
    DeliveryLinesModel* linesModel() const { return m_lines; }
    QTableView* linesTable() const { return m_table; }
    QPushButton* receiveButton() const { return m_receive; }
    QString totalsText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildDocumentCard();
    QWidget* buildLinesCard();
    void updateTotals();
    void removeCurrentLine();
    void receive();

    ScreenScaffold* m_scaffold = nullptr;
    QLineEdit* m_reference = nullptr;
    FormField* m_referenceField = nullptr;
    DeliveryLineEditor* m_editor = nullptr;
    DeliveryLinesModel* m_lines = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_totals = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_receive = nullptr;
    bool m_receiving = false;
};
