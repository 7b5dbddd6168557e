#pragma once

#include "documents/receipt_paper.h"

#include <QString>

// The three settings groups as the application uses them. SettingsService builds them from its one
// key table, which is the only place where their stored keys and defaults live: a group made here
// holds blank values (empty texts, off, 0); SettingsService::defaultCompany() and the others give
// the defaults.

struct CompanySettings {
    QString companyName;
    QString address; // may hold line breaks
    QString phone;
    QString email;
    QString tin;
    QString registration;
    QString slogan;

    friend bool operator==(const CompanySettings&, const CompanySettings&) = default;
};

struct SystemSettings {
    QString currency;   // a three-letter code: "UGX", "KES", ...
    QString dateFormat; // "DD/MM/YYYY", "MM/DD/YYYY" or "YYYY-MM-DD"
    QString theme;      // "Light", "Dark" or "System" (the desktop's colour scheme)
    bool notifications = false;
    bool autoBackup = false;
    qint64 backupFrequency = 0;   // days between automatic backups
    QString backupLocation;       // the folder of automatic backups; empty: the standard backup folder
    qint64 idleLockMinutes = 0;   // the screen locks after this long without input; 0: never
    qint64 priceRoundingStep = 0; // pack prices worked out from the base price end on this (UGX); 0: none

    friend bool operator==(const SystemSettings&, const SystemSettings&) = default;
};

struct ReceiptSettings {
    bool printLogo = false;
    bool printSlogan = false;
    bool printTin = false;
    QString receiptFooter;
    // Kept beside the group (saved by "Save All Settings", not part of the group's map):
    ReceiptPaper paper = ReceiptPaper::A4;
    bool printWithoutPreview = false; // "Complete Sale" prints straight to the receipt printer
    QString printerName;              // the receipt printer; empty: the system's default printer

    friend bool operator==(const ReceiptSettings&, const ReceiptSettings&) = default;
};

// VAT and fiscal receipts. Off, the receipts and sales are what they always were; on, every sale
// stores its VAT by line and its fiscal receipt goes to the fiscal service (Uganda's EFRIS) through
// the fiscal queue. The TIN is the company's; the keys are kept apart (services/fiscal_keys.h).
struct FiscalSettings {
    bool vatRegistered = false;
    QString deviceNumber;   // the EFRIS device number URA gave this till
    QString service;        // "test", "production" or "custom" (FiscalSetup::services())
    QString customAddress;  // the service's address when "custom"
    QString enablerAddress; // URA's offline enabler on this computer; empty: none

    friend bool operator==(const FiscalSettings&, const FiscalSettings&) = default;
};
