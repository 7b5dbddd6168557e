#pragma once

#include <QString>

// The pharmacy's company details until it enters its own, in one place.
namespace CompanyDefaults {

// The company settings of a new installation: what the settings show, and receipts and report
// letterheads print, until the pharmacy saves its own.
inline const QString name = QStringLiteral("Quorvel Pharmacy");
inline const QString address = QStringLiteral("P.O. Box 123, Kampala, Uganda");
inline const QString phone = QStringLiteral("+256 700 123 456");
inline const QString email = QStringLiteral("info@quorvelpharmacy.co.ug");
inline const QString tin = QStringLiteral("UG1234567890");
inline const QString registration = QStringLiteral("BN123456789");
inline const QString slogan = QStringLiteral("Your Health, Our Priority");

// The fixed company lines: the `settings` rows that seeding writes into every file, and a receipt
// laid out without the pharmacy's settings. (Their e-mail address is the one above.)
inline const QString fixedName = QStringLiteral("Quorvel Pharmacy Ltd");
inline const QString fixedAddress = QStringLiteral("Kampala, Uganda");
inline const QString fixedPhone = QStringLiteral("+256 XXX XXX XXX");

} // namespace CompanyDefaults
