#pragma once

#include "database/operations_registers.h"

#include <QWidget>

class AccessGate;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;
class ScreenScaffold;
struct RegisterSection;

// The registers for an inspector ("/registers", for users who dispense): the classified drugs book
// of a register drug (or of all of them) and the prescription register, over a period, with the
// book's balance checked against the stock; each printed (the preview's PDF and Print...) or
// exported as a workbook laid out as it is printed. The registers are only ever added to; this
// screen only reads them. "Classes & Shorthand" edits the lists dispensing works with.
class RegistersPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RegistersPage)
public:
    enum class Register { Book, Prescriptions };

    explicit RegistersPage(QWidget* parent = nullptr);

    QComboBox* registerChoice() const { return m_register; }
    QComboBox* drugChoice() const { return m_drug; }
    QDateEdit* fromField() const { return m_from; }
    QDateEdit* toField() const { return m_to; }
    QTableWidget* table() const { return m_table; }
    QLabel* balanceLine() const { return m_balance; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* listsButton() const { return m_lists; }
    bool isLoading() const { return m_loading > 0; }
    // The sections shown (the book's pages or the prescription register), as printed.
    QList<RegisterSection> sections() const;

    void reload();

private:
    void show(const RegisterRead& read);
    void print();
    void exportWorkbook();

    ScreenScaffold* m_scaffold = nullptr;
    QComboBox* m_register = nullptr;
    QComboBox* m_drug = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_balance = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_lists = nullptr;
    RegisterRead m_read;
    int m_loading = 0;
    int m_generation = 0;
};

class RegistersScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RegistersScreen)
public:
    explicit RegistersScreen(QWidget* parent = nullptr);
    bool isAccessDenied() const;
    RegistersPage* page() const;

private:
    AccessGate* m_gate = nullptr;
};
