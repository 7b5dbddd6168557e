/*
 * Turns sales, credit notes, goods and stock changes into the fiscal service's JSON, sends them,
 * and reads receipts and records from the answers. Requests for business data run through
 * call(code), which picks the main address or the enabler, then call(address), which sees to the
 * clock and the session, then exchange(), which does one round trip. Each address has its own
 * session, while the server's public key sits in the settings and serves them all. The kind of a
 * FiscalError steers control: Unreachable leads to the enabler, and Refused on a secure request
 * brings one repeat with a new key. A secure request needs, in this order, a clock check, the
 * server key, the AES key and the login.
 */
#include "services/efris_device.h"

#include "services/fiscal_transport.h"
#include "util/clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace {

using Kind = FiscalError::Kind;

// Fixed notation with two decimals, so 1180.5 becomes "1180.50" and a large sum never turns into
// an exponent.
QString amount(double value)
{
    return QString::number(value, 'f', 2);
}

// The service's tax category codes and rates as it writes them.
QString categoryCode(Tax::Treatment treatment)
{
    switch (treatment) {
    case Tax::Treatment::Standard:
        return QStringLiteral("01");
    case Tax::Treatment::ZeroRated:
        return QStringLiteral("02");
    case Tax::Treatment::Exempt:
        return QStringLiteral("03");
    }
    // Reached only by a value outside the three enumerators. The switch has no default, which lets
    // a compiler warn when a new treatment lacks a code.
    return {};
}

// Exempt and zero-rated lines get their fixed text whatever rate is passed in. Otherwise the 'g'
// format drops trailing zeros, so 0.18 is written "0.18" and 18 is written "18".
QString rateText(Tax::Treatment treatment, double rate)
{
    if (treatment == Tax::Treatment::Exempt)
        return QStringLiteral("-");
    return treatment == Tax::Treatment::ZeroRated ? QStringLiteral("0") : QString::number(rate, 'g', 6);
}

// The match is exact and case-sensitive. Any other method, an empty one included, is reported as
// cash.
QString paymentMode(const QString& method)
{
    if (method == QLatin1String("Mobile Money"))
        return QStringLiteral("105");
    if (method == QLatin1String("Card"))
        return QStringLiteral("106");
    return QStringLiteral("102"); // cash
}

// The unit codes of URA's dictionary for the units the catalogue offers.
QString unitCode(const QString& unit)
{
    if (unit == QLatin1String("bottle"))
        return QStringLiteral("102");
    if (unit == QLatin1String("box"))
        return QStringLiteral("103");
    if (unit == QLatin1String("strip") || unit == QLatin1String("pack"))
        return QStringLiteral("104");
    return QStringLiteral("101"); // piece
}

// Sums for one pair of category code and rate. They are kept without the credit note's sign, which
// taxLines() applies when it writes them.
struct Totals {
    double gross = 0;
    double tax = 0;
};

// The goods lines of a document: each line, and under a discounted line the discount itself
// (discountFlag "1" on the line, a line of its own with flag "0"), as the service takes discounts.
// `sign` is -1 for a credit note's lines.
QJsonArray goodsLines(const FiscalDocument& document, double sign, QHash<QString, Totals>& byCategory)
{
    QJsonArray goods;
    int order = 0;
    for (const FiscalLine& line : document.lines) {
        const QString code = categoryCode(line.treatment);
        const QString rate = rateText(line.treatment, line.rate);
        // The tax on the line before its discount, whereas line.tax is what remains after it. Say
        // total is 11800, discount 1180, fullTax 1800 and line.tax 1620: for a sale the first row
        // shows total 11800.00 and tax 1800.00, the discount row -1180.00 and -180.00, and
        // together they give 10620.00 and 1620.00.
        const double fullTax = Tax::inclusiveTax(line.total, line.rate);
        const bool discounted = line.discount > 0;
        goods.append(QJsonObject{
            {QStringLiteral("item"), line.name},
            {QStringLiteral("itemCode"), line.goodsCode},
            {QStringLiteral("qty"), QString::number(sign * double(line.quantity))},
            {QStringLiteral("unitOfMeasure"), unitCode(line.unit)},
            {QStringLiteral("unitPrice"), amount(line.unitPrice)},
            {QStringLiteral("total"), amount(sign * line.total)},
            {QStringLiteral("taxRate"), rate},
            {QStringLiteral("tax"), amount(sign * fullTax)},
            {QStringLiteral("discountTotal"), discounted ? amount(-sign * line.discount) : QString()},
            {QStringLiteral("discountTaxRate"), discounted ? rate : QString()},
            {QStringLiteral("orderNumber"), QString::number(order++)},
            {QStringLiteral("discountFlag"), discounted ? QStringLiteral("1") : QStringLiteral("2")},
            {QStringLiteral("deemedFlag"), QStringLiteral("2")},
            {QStringLiteral("exciseFlag"), QStringLiteral("2")}});
        // The discount row takes the next order number, so numbers run on without gaps: a
        // discounted line followed by a plain one uses 0, 1 and 2. Its tax is the difference
        // between the two taxes, which makes both rows add up to line.tax.
        if (discounted)
            goods.append(
                QJsonObject{{QStringLiteral("item"), QString(line.name + QStringLiteral(" (Discount)"))},
                            {QStringLiteral("itemCode"), line.goodsCode},
                            {QStringLiteral("qty"), QString()},
                            {QStringLiteral("unitOfMeasure"), unitCode(line.unit)},
                            {QStringLiteral("unitPrice"), QString()},
                            {QStringLiteral("total"), amount(-sign * line.discount)},
                            {QStringLiteral("taxRate"), rate},
                            {QStringLiteral("tax"), amount(sign * (line.tax - fullTax))},
                            {QStringLiteral("discountTotal"), QString()},
                            {QStringLiteral("discountTaxRate"), QString()},
                            {QStringLiteral("orderNumber"), QString::number(order++)},
                            {QStringLiteral("discountFlag"), QStringLiteral("0")},
                            {QStringLiteral("deemedFlag"), QStringLiteral("2")},
                            {QStringLiteral("exciseFlag"), QStringLiteral("2")}});
        // The key joins code and rate, for example "01|18" or "03|-", so lines of one category at
        // different rates stay apart. taxLines() splits it again at the bar.
        Totals& totals = byCategory[code + QLatin1Char('|') + rate];
        totals.gross += line.total - line.discount;
        totals.tax += line.tax;
    }
    return goods;
}

// `sign` must be the one given to goodsLines(), or the tax rows contradict the goods rows. With
// gross 10620 and tax 1620, a credit note gets net -9000.00, tax -1620.00 and gross -10620.00.
QJsonArray taxLines(const QHash<QString, Totals>& byCategory, double sign)
{
    // A QHash has no fixed order, so the keys are sorted to give the same document the same rows
    // in the same order each time.
    QStringList keys = byCategory.keys();
    keys.sort();
    QJsonArray out;
    for (const QString& key : keys) {
        const Totals& t = byCategory[key];
        out.append(QJsonObject{{QStringLiteral("taxCategoryCode"), key.section(QLatin1Char('|'), 0, 0)},
                               {QStringLiteral("netAmount"), amount(sign * (t.gross - t.tax))},
                               {QStringLiteral("taxRate"), key.section(QLatin1Char('|'), 1)},
                               {QStringLiteral("taxAmount"), amount(sign * t.tax)},
                               {QStringLiteral("grossAmount"), amount(sign * t.gross)}});
    }
    return out;
}

// The amounts come from the document's own totals and are not summed from its lines. `items` is
// the number of goods rows, so a discount row counts as an item too.
QJsonObject summaryOf(const FiscalDocument& document, qsizetype items, double sign)
{
    return {{QStringLiteral("netAmount"), amount(sign * document.net())},
            {QStringLiteral("taxAmount"), amount(sign * document.tax)},
            {QStringLiteral("grossAmount"), amount(sign * document.gross)},
            {QStringLiteral("itemCount"), QString::number(items)},
            {QStringLiteral("modeCode"), QStringLiteral("1")}, // issued online (the enabler marks its own)
            {QStringLiteral("remarks"), QString()},
            {QStringLiteral("qrCode"), QString()}};
}

QJsonObject buyerOf(const FiscalDocument& document)
{
    return {{QStringLiteral("buyerTin"), QString()},
            {QStringLiteral("buyerLegalName"), document.buyerName},
            {QStringLiteral("buyerMobilePhone"), document.buyerPhone},
            {QStringLiteral("buyerType"), QStringLiteral("1")}}; // a consumer
}

// A missing key gives an empty string, and so does a value that is not a JSON string, such as a
// bare number. Callers test for the empty string to find out that a field was not given.
QString text(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

} // namespace

// Names the first gap only, in the order tested, and an empty result means that requests can be
// made. The seller's name, address and other descriptive fields are not tested.
QString EfrisSettings::missing() const
{
    if (address.trimmed().isEmpty())
        return QStringLiteral("The fiscal service's address is not set");
    if (tin.trimmed().isEmpty())
        return QStringLiteral("The TIN is not set");
    if (deviceNo.trimmed().isEmpty())
        return QStringLiteral("The EFRIS device number is not set");
    if (!clientKey.hasPrivate())
        return QStringLiteral("The EFRIS private key is not set");
    return {};
}

// The settings are the device's own copy, and openSession() writes the server's key into it.
// Requests also change the sessions without a lock, so calls on one object must not overlap.
EfrisDevice::EfrisDevice(EfrisSettings settings, std::shared_ptr<FiscalTransport> transport)
    : m_settings(std::move(settings)), m_transport(std::move(transport))
{
}

EfrisDevice::~EfrisDevice() = default;

// One request and its answer, with no retry and no look at the clock or the key's age: those are
// the callers' work. With `secure` set, the session must already hold an AES key.
QJsonValue EfrisDevice::exchange(const QString& address, const char* code, const QJsonValue& content,
                                 bool secure)
{
    Session& session = m_sessions[address];
    QByteArray body;
    // Content that is neither object nor array leaves the body empty. The clock and key requests
    // rely on this, while the login passes an empty object and so sends "{}".
    if (content.isObject())
        body = QJsonDocument(content.toObject()).toJson(QJsonDocument::Compact);
    else if (content.isArray())
        body = QJsonDocument(content.toArray()).toJson(QJsonDocument::Compact);
    // A copy taken before sending, so the answer is read with the same key that sealed the
    // request.
    const std::optional<QByteArray> key = secure ? session.aesKey : std::nullopt;
    const QByteArray request =
        Efris::request(QString::fromLatin1(code), body, {m_settings.tin, m_settings.deviceNo, m_settings.brn},
                       Clock::now(), {&m_settings.clientKey, key, false});
    const QByteArray answer = m_transport->post(address, request, m_settings.timeoutMs);
    Efris::Message message;
    try {
        message = Efris::read(answer, key);
    } catch (const EfrisCrypto::CryptoError& e) {
        // Whatever the service did with the request is unknown: it is asked again later.
        throw FiscalError(Kind::Unreachable,
                          QStringLiteral("The fiscal service's answer cannot be read: ") + e.text());
    }
    // The service answered and said no, which is why this is Refused and does not lead to the
    // enabler. Both texts go into one arg() call, so a "%2" inside the service's message is not
    // taken for a placeholder. Without a message, code 99 reads "Refused (EFRIS 99)".
    if (message.returnCode != Efris::success)
        throw FiscalError(
            Kind::Refused,
            QStringLiteral("%1 (EFRIS %2)")
                .arg(message.returnMessage.isEmpty() ? QStringLiteral("Refused") : message.returnMessage,
                     message.returnCode.isEmpty() ? QStringLiteral("no code") : message.returnCode));
    // A mismatch counts as Unreachable, since such an answer says nothing reliable about the
    // request. call() then turns to the enabler and does not repeat the request with a new key.
    if (!m_settings.serverKey.isNull() && !message.signature.isEmpty() &&
        !m_settings.serverKey.verify(message.sealedContent, message.signature))
        throw FiscalError(Kind::Unreachable,
                          QStringLiteral("The answer's signature does not match the fiscal service's key"));
    // A success without content gives a null value, which toObject() and toArray() turn into empty
    // ones. Callers that need a field find it missing there.
    if (message.content.isEmpty())
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(message.content);
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    throw FiscalError(Kind::Unreachable, QStringLiteral("The fiscal service's answer holds no JSON"));
}

// Goes out unsecured, so it works before any session is open. The result is only returned: the
// callers store it together with the time of the check.
ClockCheck EfrisDevice::compareClocks(const QString& address)
{
    const QDateTime before = Clock::now();
    const QJsonObject answer = exchange(address, Efris::Code::serverTime, {}, false).toObject();
    const QDateTime theirs = Efris::readServiceTime(text(answer, "currentTime"));
    if (!theirs.isValid())
        throw FiscalError(Kind::Unreachable, QStringLiteral("The fiscal service did not say its time"));
    ClockCheck check;
    // Positive when this computer is behind: 10:00:00 here against 10:05:00 there gives 300. The
    // local time was taken before sending, so the request's travel time is part of the difference.
    check.differenceSeconds = before.secsTo(theirs);
    check.allowedSeconds = m_settings.allowedClockDifferenceSeconds;
    return check;
}

// Replaces whatever session the address had. A failure at any step leaves loggedIn false, so the
// next secure call starts again from here.
void EfrisDevice::openSession(const QString& address)
{
    Session& session = m_sessions[address];
    // Drops the old key before anything is asked for, so a failed opening cannot leave it in use.
    // The clock's result is carried over, as a new key does not make it outdated.
    session = Session{std::nullopt, {}, false, session.clockChecked, session.clock};
    // The key is fetched only when the settings hold none. Once stored there, it outlives the
    // session and is used for the other address as well.
    if (m_settings.serverKey.isNull()) {
        const QJsonObject init =
            exchange(address, Efris::Code::initialise, QJsonObject{{QStringLiteral("otp"), QString()}}, false)
                .toObject();
        try {
            m_settings.serverKey =
                EfrisCrypto::RsaKey::fromPublicBase64(text(init, "serverPubKey").toLatin1());
        } catch (const EfrisCrypto::CryptoError& e) {
            throw FiscalError(Kind::Refused, e.text());
        }
    }
    const QJsonObject keyAnswer = exchange(address, Efris::Code::symmetricKey, {}, false).toObject();
    const QByteArray sealed = text(keyAnswer, "passowrdDes").toLatin1(); // the service's own spelling
    // The signature covers the base64 text as it was received, so it is verified before that text
    // is decoded.
    if (!m_settings.serverKey.verify(sealed, QByteArray::fromBase64(text(keyAnswer, "sign").toLatin1())))
        throw FiscalError(Kind::Unreachable,
                          QStringLiteral("The symmetric key is not signed by the fiscal service"));
    try {
        // Base64 is undone twice: once to get the RSA ciphertext, and once more because the
        // decrypted text is itself the base64 form of the AES key.
        session.aesKey = QByteArray::fromBase64(m_settings.clientKey.decrypt(QByteArray::fromBase64(sealed)));
        // The result is thrown away. The call serves to raise a CryptoError here for a key of the
        // wrong length, so that the handler below clears it before a request is built with it.
        EfrisCrypto::aesEncrypt(*session.aesKey, QByteArrayLiteral("check")); // a key of a usable size
    } catch (const EfrisCrypto::CryptoError& e) {
        session.aesKey.reset();
        throw FiscalError(Kind::Refused,
                          QStringLiteral("The symmetric key does not open with this till's private key: ") +
                              e.text());
    }
    // The key and its time are in place before the login, because the login is itself a secure
    // exchange and reads the key from the session. loggedIn follows only once the service has
    // accepted it.
    session.keyObtained = Clock::now();
    exchange(address, Efris::Code::login, QJsonObject{}, true);
    session.loggedIn = true;
}

// Brings one address to the point where a request can go out, then sends it. The nested methods
// look up the same address, so they add no entry while the session reference is held.
QJsonValue EfrisDevice::call(const QString& address, const char* code, const QJsonValue& content, bool secure)
{
    Session& session = m_sessions[address];
    const QDateTime now = Clock::now();
    // Checks anew if there was no check yet, if the last one is too old, or if it lies in the
    // future. The last case means that the computer's clock was set back since, so the stored
    // difference no longer holds.
    if (!session.clockChecked.isValid() || session.clockChecked > now ||
        session.clockChecked.secsTo(now) >= m_settings.clockCheckSeconds) {
        session.clock = compareClocks(address);
        session.clockChecked = now;
    }
    auto refuseClock = [](const ClockCheck& clock) {
        if (!clock.acceptable())
            throw FiscalError(
                Kind::ClockOff,
                QStringLiteral("This computer's clock is %1 minutes %2 the fiscal service's (at most "
                               "%3 allowed): set the clock right")
                    .arg(std::abs(clock.differenceSeconds) / 60.0, 0, 'f', 1)
                    .arg(clock.differenceSeconds > 0 ? QStringLiteral("behind") : QStringLiteral("ahead of"))
                    .arg(clock.allowedSeconds / 60));
    };
    // The stored result is judged on each call, not just after a new check. A clock found wrong
    // therefore keeps blocking requests to this address until the comparison is made again.
    refuseClock(session.clock);
    if (!secure)
        return exchange(address, code, content, false);
    // Renews the key 300 seconds early, so it does not run out during a request: with a validity
    // of 86400 seconds, a new one is fetched from an age of 86100. A validity of 300 or less would
    // open a session for every call. A key dated in the future also means a changed clock.
    const bool keyRunsOut = !session.aesKey || session.keyObtained > now ||
                            session.keyObtained.secsTo(now) >= m_settings.keyValiditySeconds - 300;
    // This stands outside the try block, so a refusal while the session is being opened goes
    // straight to the caller without a second attempt.
    if (keyRunsOut || !session.loggedIn)
        openSession(address);
    try {
        return exchange(address, code, content, true);
    } catch (const FiscalError& e) {
        // Other kinds are passed on at once. Unreachable in particular has to get out, as the
        // caller uses it to choose the enabler.
        if (e.kind() != Kind::Refused)
            throw;
        // A refusal may come from a clock set wrong meanwhile, or a key the service has let run out:
        // both are checked, and the request goes once more with a new key.
        session.clock = compareClocks(address);
        session.clockChecked = Clock::now();
        refuseClock(session.clock);
        openSession(address);
        // A second refusal is final and leaves from here. A request refused for its content thus
        // costs a clock check, a new session and one more sending before the caller hears of it.
        return exchange(address, code, content, true);
    }
}

// The entry point for business requests. Only an Unreachable main address leads to the enabler: a
// refusal or a wrong clock is reported as it is. The enabler goes through the same clock check and
// login, in a session of its own.
QJsonValue EfrisDevice::call(const char* code, const QJsonValue& content, bool secure)
{
    if (const QString missing = m_settings.missing(); !missing.isEmpty())
        throw FiscalError(Kind::NotSetUp, missing);
    try {
        return call(m_settings.address, code, content, secure);
    } catch (const FiscalError& e) {
        if (e.kind() != Kind::Unreachable || m_settings.enablerAddress.trimmed().isEmpty())
            throw;
        try {
            return call(m_settings.enablerAddress, code, content, secure);
        } catch (const FiscalError& enabler) {
            // A refusal by the enabler, or a clock it finds wrong, says more than the main address
            // being out of reach, so it replaces that error. If neither can be reached, both texts
            // are joined.
            if (enabler.kind() != Kind::Unreachable)
                throw;
            throw FiscalError(Kind::Unreachable,
                              e.text() + QStringLiteral("; the offline enabler: ") + enabler.text());
        }
    }
}

// Asks at once, however recent the last check is, and needs only the main address to be set. A
// difference that is too large is returned, not thrown. It is stored as well, so the next call()
// to this address judges by it.
ClockCheck EfrisDevice::checkClock()
{
    if (m_settings.address.trimmed().isEmpty())
        throw FiscalError(Kind::NotSetUp, QStringLiteral("The fiscal service's address is not set"));
    Session& session = m_sessions[m_settings.address];
    session.clock = compareClocks(m_settings.address);
    session.clockChecked = Clock::now();
    return session.clock;
}

QJsonObject EfrisDevice::invoiceContent(const FiscalDocument& sale) const
{
    QHash<QString, Totals> byCategory;
    // Built in a statement of its own, ahead of the return, because the tax rows and the item
    // count below depend on its result.
    const QJsonArray goods = goodsLines(sale, 1, byCategory);
    return {{QStringLiteral("sellerDetails"),
             QJsonObject{{QStringLiteral("tin"), m_settings.tin},
                         {QStringLiteral("ninBrn"), m_settings.brn},
                         {QStringLiteral("legalName"), m_settings.legalName},
                         {QStringLiteral("businessName"), m_settings.legalName},
                         {QStringLiteral("address"), m_settings.sellerAddress},
                         {QStringLiteral("mobilePhone"), m_settings.phone},
                         {QStringLiteral("emailAddress"), m_settings.email},
                         {QStringLiteral("placeOfBusiness"), m_settings.sellerAddress},
                         {QStringLiteral("referenceNo"), sale.reference},
                         // The service refuses a second document under the same reference.
                         {QStringLiteral("isCheckReferenceNo"), QStringLiteral("1")}}},
            {QStringLiteral("basicInformation"),
             QJsonObject{{QStringLiteral("deviceNo"), m_settings.deviceNo},
                         {QStringLiteral("issuedDate"), Efris::serviceDateTime(sale.issuedAt)},
                         {QStringLiteral("operator"), sale.operatorName},
                         {QStringLiteral("currency"), QStringLiteral("UGX")},
                         {QStringLiteral("invoiceType"), QStringLiteral("1")},
                         {QStringLiteral("invoiceKind"), QStringLiteral("2")},  // a receipt
                         {QStringLiteral("dataSource"), QStringLiteral("103")}, // system to system
                         {QStringLiteral("invoiceIndustryCode"), QStringLiteral("101")}}},
            {QStringLiteral("buyerDetails"), buyerOf(sale)},
            {QStringLiteral("goodsDetails"), goods},
            {QStringLiteral("taxDetails"), taxLines(byCategory, 1)},
            {QStringLiteral("summary"), summaryOf(sale, goods.size(), 1)},
            {QStringLiteral("payWay"),
             QJsonArray{QJsonObject{{QStringLiteral("paymentMode"), paymentMode(sale.paymentMethod)},
                                    {QStringLiteral("paymentAmount"), amount(sale.gross)},
                                    {QStringLiteral("orderNumber"), QStringLiteral("a")}}}}};
}

// The note's quantities and amounts are positive in the document and leave here negative. The same
// -1 has to go to the goods, the tax rows and the summary. Unit prices keep their sign.
QJsonObject EfrisDevice::creditNoteContent(const FiscalDocument& note) const
{
    QHash<QString, Totals> byCategory;
    const QJsonArray goods = goodsLines(note, -1, byCategory);
    return {{QStringLiteral("oriInvoiceId"), note.originalId},
            {QStringLiteral("oriInvoiceNo"), note.originalNumber},
            {QStringLiteral("reasonCode"), QStringLiteral("102")}, // cancellation of the purchase
            {QStringLiteral("reason"), note.reason},
            {QStringLiteral("applicationTime"), Efris::serviceDateTime(note.issuedAt)},
            {QStringLiteral("invoiceApplyCategoryCode"), QStringLiteral("101")}, // a credit note
            {QStringLiteral("currency"), QStringLiteral("UGX")},
            {QStringLiteral("contactName"), note.buyerName},
            {QStringLiteral("contactMobileNum"), note.buyerPhone},
            {QStringLiteral("source"), QStringLiteral("103")},
            {QStringLiteral("sellersReferenceNo"), note.reference},
            {QStringLiteral("goodsDetails"), goods},
            {QStringLiteral("taxDetails"), taxLines(byCategory, -1)},
            {QStringLiteral("summary"), summaryOf(note, goods.size(), -1)},
            {QStringLiteral("buyerDetails"), buyerOf(note)},
            {QStringLiteral("basicInformation"),
             QJsonObject{{QStringLiteral("operator"), note.operatorName},
                         {QStringLiteral("invoiceKind"), QStringLiteral("2")},
                         {QStringLiteral("invoiceIndustryCode"), QStringLiteral("101")}}}};
}

// Only the fiscal number is required; the other fields stay empty if the answer lacks them. Its
// absence is Unreachable and not Refused, because the service did report success and may hold the
// document. query() can find it by its reference.
FiscalReceipt EfrisDevice::receiptOf(const QJsonObject& invoice) const
{
    const QJsonObject basic = invoice.value(QStringLiteral("basicInformation")).toObject();
    FiscalReceipt receipt{text(basic, "invoiceNo"), text(basic, "antifakeCode"),
                          text(invoice.value(QStringLiteral("summary")).toObject(), "qrCode"),
                          text(basic, "invoiceId")};
    if (receipt.fiscalNumber.isEmpty())
        throw FiscalError(Kind::Unreachable,
                          QStringLiteral("The fiscal service's answer names no fiscal number"));
    return receipt;
}

FiscalReceipt EfrisDevice::signSale(const FiscalDocument& sale)
{
    return receiptOf(call(Efris::Code::invoiceUpload, invoiceContent(sale)).toObject());
}

// The answer is read for a number only, so the receipt's other three fields stay empty.
FiscalReceipt EfrisDevice::creditNote(const FiscalDocument& note)
{
    const QString number =
        text(call(Efris::Code::creditNote, creditNoteContent(note)).toObject(), "referenceNo");
    if (number.isEmpty())
        throw FiscalError(Kind::Unreachable,
                          QStringLiteral("The fiscal service's answer names no credit note number"));
    return {number, {}, {}, {}};
}

// An empty result means that the service answered and no record on the page asked for carries the
// reference. Failures are thrown, so the caller can tell "not there" from "not known".
std::optional<FiscalReceipt> EfrisDevice::query(FiscalDocument::Kind kind, const QString& reference)
{
    const bool sale = kind == FiscalDocument::Kind::Sale;
    const QJsonObject found =
        call(Efris::Code::invoiceQuery,
             QJsonObject{{QStringLiteral("referenceNo"), reference},
                         {QStringLiteral("invoiceType"), sale ? QStringLiteral("1") : QStringLiteral("2")},
                         {QStringLiteral("deviceNo"), m_settings.deviceNo},
                         {QStringLiteral("pageNo"), QStringLiteral("1")},
                         {QStringLiteral("pageSize"), QStringLiteral("10")}})
            .toObject();
    for (const QJsonValue& value : found.value(QStringLiteral("records")).toArray()) {
        const QJsonObject record = value.toObject();
        if (text(record, "referenceNo") != reference)
            continue;
        // A credit note is answered from the record alone. A sale takes a second request for its
        // details, from which receiptOf() reads the verification code and the QR text.
        if (!sale)
            return FiscalReceipt{text(record, "invoiceNo"), {}, {}, text(record, "invoiceId")};
        return receiptOf(call(Efris::Code::invoiceDetails,
                              QJsonObject{{QStringLiteral("invoiceNo"), text(record, "invoiceNo")}})
                             .toObject());
    }
    return std::nullopt;
}

// The whole list goes out in one request, and the answer is read item by item. An answer that is
// not a list counts as nothing turned down.
void EfrisDevice::registerGoods(const QList<FiscalGoods>& goods)
{
    QJsonArray items;
    for (const FiscalGoods& g : goods)
        items.append(QJsonObject{{QStringLiteral("operationType"), QStringLiteral("101")}, // add
                                 {QStringLiteral("goodsName"), g.name},
                                 {QStringLiteral("goodsCode"), g.code},
                                 {QStringLiteral("measureUnit"), unitCode(g.unit)},
                                 {QStringLiteral("unitPrice"), amount(g.unitPrice)},
                                 {QStringLiteral("currency"), QStringLiteral("101")}, // UGX
                                 {QStringLiteral("commodityCategoryId"), m_settings.commodityCode},
                                 {QStringLiteral("haveExciseTax"), QStringLiteral("102")},
                                 {QStringLiteral("description"), g.name},
                                 {QStringLiteral("stockPrewarning"), QStringLiteral("0")},
                                 {QStringLiteral("havePieceUnit"), QStringLiteral("102")},
                                 {QStringLiteral("haveOtherUnit"), QStringLiteral("102")}});
    const QJsonValue answer = call(Efris::Code::goodsUpload, items);
    // The answer lists the goods it could not take, each with its own code.
    for (const QJsonValue& value : answer.toArray()) {
        const QJsonObject item = value.toObject();
        const QString code = text(item, "returnCode");
        const QString message = text(item, "returnMessage");
        // Goods registered before (by an answer that was lost) are what was asked for.
        if (code.isEmpty() || code == Efris::success ||
            message.contains(QLatin1String("exist"), Qt::CaseInsensitive))
            continue;
        // The first real failure ends the loop, so later ones go unnamed. The other goods were
        // sent in the same request and are not withdrawn here.
        throw FiscalError(Kind::Refused,
                          QStringLiteral("%1: %2 (EFRIS %3)").arg(text(item, "goodsCode"), message, code));
    }
}

// The direction goes into the operation type and the quantity is sent without its sign: -3 becomes
// "3" with type 102. A quantity of zero takes the reducing branch.
void EfrisDevice::reportStock(const FiscalStockChange& change)
{
    const bool in = change.quantity > 0;
    QJsonObject head{{QStringLiteral("operationType"), in ? QStringLiteral("101") : QStringLiteral("102")},
                     {QStringLiteral("remarks"), change.reason},
                     {QStringLiteral("stockInDate"), change.day.toString(Qt::ISODate)}};
    if (in)
        head.insert(QStringLiteral("stockInType"), QStringLiteral("102")); // a local purchase
    else
        head.insert(QStringLiteral("adjustType"), QStringLiteral("104")); // others, named in the remarks
    call(Efris::Code::stockMaintain,
         QJsonObject{{QStringLiteral("goodsStockIn"), head},
                     {QStringLiteral("goodsStockInItem"),
                      QJsonArray{QJsonObject{
                          {QStringLiteral("goodsCode"), change.goodsCode},
                          {QStringLiteral("quantity"), QString::number(std::llabs(change.quantity))},
                          {QStringLiteral("unitPrice"), amount(change.unitCost)},
                          {QStringLiteral("remarks"), change.reason}}}}});
}

// Collects one day's sales, not its credit notes, page by page. An error on any page is thrown and
// the records gathered so far are lost, so a returned list is never cut short by a failed request.
QList<FiscalRecord> EfrisDevice::documentsOn(const QDate& day)
{
    QList<FiscalRecord> out;
    for (int page = 1;; ++page) {
        const QJsonObject answer = call(Efris::Code::invoiceQuery,
                                        QJsonObject{{QStringLiteral("invoiceType"), QStringLiteral("1")},
                                                    {QStringLiteral("deviceNo"), m_settings.deviceNo},
                                                    {QStringLiteral("startDate"), day.toString(Qt::ISODate)},
                                                    {QStringLiteral("endDate"), day.toString(Qt::ISODate)},
                                                    {QStringLiteral("pageNo"), QString::number(page)},
                                                    {QStringLiteral("pageSize"), QStringLiteral("99")}})
                                       .toObject();
        for (const QJsonValue& value : answer.value(QStringLiteral("records")).toArray()) {
            const QJsonObject record = value.toObject();
            out.append({text(record, "referenceNo"), text(record, "invoiceNo"),
                        text(record, "grossAmount").toDouble()});
        }
        // The page count is read anew from each answer. With a count of 3, pages 1 to 3 are asked
        // for. A missing count reads as 0 and ends the loop after the first page.
        const int pages = text(answer.value(QStringLiteral("page")).toObject(), "pageCount").toInt();
        if (page >= pages)
            return out;
    }
}
