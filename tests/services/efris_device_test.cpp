// The EFRIS client against the stand-in of the service: documents issued and found again by the
// till's own reference, the clocks compared as the service compares them, the symmetric key renewed,
// refusals told apart from silence, and only the service's certificate and key trusted.
#include "services/efris_device.h"
#include "services/fiscal_transport.h"
#include "support/efris_stand_in.h"
#include "util/clock.h"

#include <QtTest>

using Kind = FiscalError::Kind;

namespace {

// The amounts have to agree with one another: 11,800 + 3,000 - 740 = 14,060 gross. The tax lies
// within the discounted first line: 11,800 - 590 = 11,210, and 11,210 x 18 / 118 = 1,710. Change
// one figure and the others must follow.
FiscalDocument sampleSale(const QString& reference)
{
    FiscalDocument sale;
    sale.reference = reference;
    // The time comes from Clock, so a test that sets the clock moves the document's time along
    // with it.
    sale.issuedAt = Clock::now();
    sale.operatorName = QStringLiteral("Grace Namuli");
    sale.paymentMethod = QStringLiteral("Mobile Money");
    // 2 x 5,900 at 18% and 3,000 exempt, 740 off spread in proportion: 590 and 150.
    sale.lines = {{QStringLiteral("QP000001"), QStringLiteral("Nivea Lotion"), QStringLiteral("bottle"), 2,
                   5900, 11800, 590, Tax::Treatment::Standard, 0.18, 1710},
                  {QStringLiteral("QP000002"), QStringLiteral("Amoxicillin 500mg"), QStringLiteral("strip"),
                   1, 3000, 3000, 150, Tax::Treatment::Exempt, 0, 0}};
    sale.discount = 740;
    sale.gross = 14060;
    sale.tax = 1710;
    return sale;
}

// Returns how a call failed, for tests that need no more than the kind. Exceptions of another type
// pass through, and a call that succeeds ends the run, as there is no kind to return.
Kind kindOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const FiscalError& e) {
        return e.kind();
    }
    qFatal("the call did not fail");
}

} // namespace

class EfrisDeviceTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void issuesDocumentsAndFindsThemByTheTillsReference();
    void clockDifferenceIsRefusedAsTheServiceDoes_data();
    void clockDifferenceIsRefusedAsTheServiceDoes();
    void keyIsRenewedWhenItRunsOutOrIsRefused();
    void refusalsAreToldApartFromSilence();
    void onlyTheServicesCertificateAndKeyAreTrusted();

private:
    EfrisSettings settings() const;
    EfrisDevice device(int timeoutMs = 10000) const;

    EfrisCrypto::RsaKey m_till;
    std::unique_ptr<EfrisStandIn> m_service;
};

// One till key serves all the tests, since generating an RSA key is slow and no test changes it.
void EfrisDeviceTest::initTestCase()
{
    m_till = EfrisCrypto::RsaKey::generate();
}

void EfrisDeviceTest::init()
{
    m_service = std::make_unique<EfrisStandIn>(m_till);
}

// Runs after a failed test too. The fixed clock is shared by the whole process and would otherwise
// carry over into the next test.
void EfrisDeviceTest::cleanup()
{
    m_service.reset();
    Clock::setFixed(std::nullopt);
}

EfrisSettings EfrisDeviceTest::settings() const
{
    EfrisSettings s;
    s.address = m_service->address();
    s.tin = EfrisStandIn::tin;
    s.deviceNo = EfrisStandIn::deviceNo;
    s.clientKey = m_till;
    s.legalName = QStringLiteral("Quorvel Pharmacy Ltd");
    return s;
}

EfrisDevice EfrisDeviceTest::device(int timeoutMs) const
{
    EfrisSettings s = settings();
    s.timeoutMs = timeoutMs;
    return EfrisDevice(s, std::make_shared<HttpsTransport>(QList<QByteArray>{m_service->authorityPem()}));
}

void EfrisDeviceTest::issuesDocumentsAndFindsThemByTheTillsReference()
{
    EfrisDevice efris = device();
    efris.registerGoods({{QStringLiteral("QP000001"), QStringLiteral("Nivea Lotion"),
                          QStringLiteral("bottle"), 5900, Tax::Treatment::Standard, 0.18},
                         {QStringLiteral("QP000002"), QStringLiteral("Amoxicillin 500mg"),
                          QStringLiteral("strip"), 3000, Tax::Treatment::Exempt, 0}});
    efris.registerGoods(
        {{QStringLiteral("QP000001"), QStringLiteral("Nivea Lotion"), QStringLiteral("bottle"), 5900,
          Tax::Treatment::Standard, 0.18}}); // already there: what was asked for
    // The first article was registered twice and is listed once, so registering again is harmless
    // and raises no error.
    QCOMPARE(m_service->goodsCodes(), (QStringList{QStringLiteral("QP000001"), QStringLiteral("QP000002")}));

    const FiscalDocument sale = sampleSale(QStringLiteral("RCP1767225600000"));
    const FiscalReceipt receipt = efris.signSale(sale); // the stand-in refuses amounts that do not add up
    const QList<EfrisStandIn::Document> issued = m_service->documentsOf(sale.reference);
    QCOMPARE(issued.size(), 1);
    // The receipt is compared as a whole, the document id included, because the credit note below
    // needs both the number and the id.
    QCOMPARE(receipt, (FiscalReceipt{issued[0].fiscalNumber, issued[0].verificationCode, issued[0].qrText,
                                     issued[0].documentId}));
    QCOMPARE(issued[0].gross, 14060.0);
    QCOMPARE(issued[0].tax, 1710.0);
    QCOMPARE(efris.query(FiscalDocument::Kind::Sale, sale.reference), std::optional(receipt));
    // An unknown reference gives an empty optional and not an exception: "not there" is an answer,
    // different from a service that cannot be asked.
    QCOMPARE(efris.query(FiscalDocument::Kind::Sale, QStringLiteral("RCP1")), std::nullopt);
    try {
        efris.signSale(sale);
        QFAIL("a second document under the same reference was issued");
    } catch (const FiscalError& e) {
        QCOMPARE(e.kind(), Kind::Refused);
        // The text is the service's own message with its code added in brackets.
        QCOMPARE(e.text(), QStringLiteral("The reference number already exists (EFRIS 2253)"));
    }

    // The note starts as a copy of the sale, so lines and amounts stay as they were and positive.
    // It needs a reference of its own, as the same one is refused a second time, and it names the
    // sale by number and id.
    FiscalDocument note = sale;
    note.kind = FiscalDocument::Kind::CreditNote;
    note.reference = sale.reference + QStringLiteral("-CN");
    note.originalNumber = receipt.fiscalNumber;
    note.originalId = receipt.documentId;
    note.reason = QStringLiteral("Wrong drug");
    const FiscalReceipt credit = efris.creditNote(note);
    // value(0) gives an empty document when none was issued, so the comparison fails instead of
    // reading past the end of the list.
    QCOMPARE(m_service->documentsOf(note.reference).value(0).originalNumber, receipt.fiscalNumber);
    QCOMPARE(efris.query(FiscalDocument::Kind::CreditNote, note.reference)->fiscalNumber,
             credit.fiscalNumber);

    const QList<FiscalRecord> today = efris.documentsOn(Clock::today());
    // Two documents were issued by now, but the day's list holds the sale alone; the credit note
    // is not among them.
    QCOMPARE(today.size(), 1);
    QCOMPARE(today[0].reference, sale.reference);
    QCOMPARE(today[0].gross, 14060.0);
}

// The limit is 600 seconds either way: 9 minutes are 540 and pass, 11 minutes are 660 and do not.
// Both signs are tried, so a difference that is not taken as an absolute value shows up.
void EfrisDeviceTest::clockDifferenceIsRefusedAsTheServiceDoes_data()
{
    QTest::addColumn<qint64>("shift");       // the service's clock against ours, seconds
    QTest::addColumn<bool>("afterTheCheck"); // shifted once the session compared the clocks
    QTest::addColumn<bool>("accepted");
    QTest::newRow("same time") << qint64(0) << false << true;
    QTest::newRow("9 minutes ahead") << qint64(9 * 60) << false << true;
    QTest::newRow("9 minutes behind") << qint64(-9 * 60) << false << true;
    QTest::newRow("11 minutes ahead") << qint64(11 * 60) << false << false;
    QTest::newRow("11 minutes behind") << qint64(-11 * 60) << false << false;
    QTest::newRow("11 minutes, after the check") << qint64(11 * 60) << true << false;
}

void EfrisDeviceTest::clockDifferenceIsRefusedAsTheServiceDoes()
{
    QFETCH(qint64, shift);
    QFETCH(bool, afterTheCheck);
    QFETCH(bool, accepted);
    EfrisDevice efris = device();
    // Registering the goods opens the session while both clocks still agree. That is what makes
    // the last row possible, where the clock moves after the comparison.
    efris.registerGoods({{QStringLiteral("QP000001"), QStringLiteral("Nivea Lotion"),
                          QStringLiteral("bottle"), 5900, Tax::Treatment::Standard, 0.18},
                         {QStringLiteral("QP000002"), QStringLiteral("Amoxicillin"), QStringLiteral("strip"),
                          3000, Tax::Treatment::Exempt, 0}});
    m_service->shiftClock(shift);
    if (!afterTheCheck) {
        const ClockCheck check = efris.checkClock();
        // Two seconds of tolerance cover the time the request takes and the rounding to whole
        // seconds.
        QVERIFY(std::abs(check.differenceSeconds - shift) <= 2);
        QCOMPARE(check.allowedSeconds, qint64(600));
        QCOMPARE(check.acceptable(), accepted);
    }
    // Uploads are counted from here, so that the final comparison concerns this sale alone.
    const int uploadsBefore = m_service->calls(QStringLiteral("T109"));
    const FiscalDocument sale = sampleSale(QStringLiteral("RCP1767225600001"));
    if (accepted) {
        efris.signSale(sale);
        QCOMPARE(m_service->documentsOf(sale.reference).size(), 1);
        return;
    }
    try {
        efris.signSale(sale);
        QFAIL("a sale was signed with the clocks too far apart");
    } catch (const FiscalError& e) {
        // The kind and the text are the same whether the device found the difference itself or the
        // service refused the upload, so a caller handles both alike.
        QCOMPARE(e.kind(), Kind::ClockOff);
        QVERIFY2(e.text().contains(QLatin1String("at most 10 allowed")), qPrintable(e.text()));
    }
    QVERIFY(m_service->documentsOf(sale.reference).isEmpty());
    // Checked beforehand, nothing is sent; shifted meanwhile, the service's refusal is the one upload.
    QCOMPARE(m_service->calls(QStringLiteral("T109")) - uploadsBefore, afterTheCheck ? 1 : 0);
}

void EfrisDeviceTest::keyIsRenewedWhenItRunsOutOrIsRefused()
{
    EfrisDevice efris = device();
    efris.registerGoods({{QStringLiteral("QP000001"), QStringLiteral("Nivea Lotion"),
                          QStringLiteral("bottle"), 5900, Tax::Treatment::Standard, 0.18},
                         {QStringLiteral("QP000002"), QStringLiteral("Amoxicillin"), QStringLiteral("strip"),
                          3000, Tax::Treatment::Exempt, 0}});
    // One registration cost one call of each; the counts below build on these.
    QCOMPARE(m_service->calls(QStringLiteral("T104")), 1);
    QCOMPARE(m_service->calls(QStringLiteral("T103")), 1);
    QCOMPARE(m_service->calls(QStringLiteral("T102")), 1); // the service's key, learned once
    // settings() set no server key, so the one the device now holds came from the service.
    QVERIFY(!efris.serverKey().isNull());

    // The service lets the key run out: the refused upload goes again once with a new key.
    m_service->expireKey();
    efris.signSale(sampleSale(QStringLiteral("RCP1767225600002")));
    // The first upload is refused, a second T104 fetches a new key and the upload is repeated: two
    // T109 calls for a single sale, and the caller sees no error.
    QCOMPARE(m_service->calls(QStringLiteral("T104")), 2);
    QCOMPARE(m_service->calls(QStringLiteral("T109")), 2);

    // A day later the key is renewed before it runs out: no refusal first.
    Clock::setFixed(QDateTime::currentDateTime().addSecs(24 * 3600 - 200));
    // The clock stands 86,400 - 200 = 86,200 seconds ahead, 200 short of a full day, so the
    // renewal has to leave some margin and not wait for the last moment.
    efris.signSale(sampleSale(QStringLiteral("RCP1767225600003")));
    QCOMPARE(m_service->calls(QStringLiteral("T104")), 3);
    // From 2 to 3 is a single upload, which proves that the new key was there before the sale was
    // sent.
    QCOMPARE(m_service->calls(QStringLiteral("T109")), 3);
    QCOMPARE(m_service->calls(QStringLiteral("T102")), 1);
    // Three uploads but two documents: the one refused for its key left nothing behind.
    QCOMPARE(m_service->documents().size(), 2);
}

void EfrisDeviceTest::refusalsAreToldApartFromSilence()
{
    // The limit of two seconds keeps the test of the slow answer short.
    EfrisDevice efris = device(2000);
    efris.registerGoods({{QStringLiteral("QP000001"), QStringLiteral("Nivea Lotion"),
                          QStringLiteral("bottle"), 5900, Tax::Treatment::Standard, 0.18},
                         {QStringLiteral("QP000002"), QStringLiteral("Amoxicillin"), QStringLiteral("strip"),
                          3000, Tax::Treatment::Exempt, 0}});
    m_service->refuseNext(QStringLiteral("T109"), QStringLiteral("2124"),
                          QStringLiteral("Buyer TIN is invalid"), 2);
    try {
        efris.signSale(sampleSale(QStringLiteral("RCP1767225600004")));
        QFAIL("a refused sale was signed");
    } catch (const FiscalError& e) {
        QCOMPARE(e.kind(), Kind::Refused);
        QCOMPARE(e.text(), QStringLiteral("Buyer TIN is invalid (EFRIS 2124)"));
    }

    // Too slow: the service did the work, the answer is lost; the document is there to be found.
    m_service->setAnswerDelayMs(6000, QStringLiteral("T109"));
    const FiscalDocument late = sampleSale(QStringLiteral("RCP1767225600005"));
    // The answer takes 6 seconds and the client gives up after 2. Unreachable therefore does not
    // mean that nothing was issued: the document has to be looked up by its reference before the
    // sale is signed again.
    QCOMPARE(kindOf([&] { efris.signSale(late); }), Kind::Unreachable);
    m_service->setAnswerDelayMs(0);
    QCOMPARE(efris.query(FiscalDocument::Kind::Sale, late.reference)->fiscalNumber,
             m_service->documentsOf(late.reference).value(0).fiscalNumber);

    m_service->setDown(true);
    try {
        efris.signSale(sampleSale(QStringLiteral("RCP1767225600006")));
        QFAIL("a sale was signed with the service down");
    } catch (const FiscalError& e) {
        QCOMPARE(e.kind(), Kind::Unreachable);
        QVERIFY2(e.text().contains(QLatin1String("cannot be reached")), qPrintable(e.text()));
    }

    // With the service down, the offline enabler takes the document.
    EfrisStandIn enabler(m_till);
    EfrisSettings s = settings();
    s.timeoutMs = 10000;
    s.enablerAddress = enabler.address();
    // The enabler has an authority of its own, so both certificates have to be trusted; with the
    // service's alone, the connection to the enabler would fail.
    EfrisDevice withEnabler(s, std::make_shared<HttpsTransport>(
                                   QList<QByteArray>{m_service->authorityPem(), enabler.authorityPem()}));
    // The service is still down, so the registration too has to reach the enabler for this call to
    // succeed.
    withEnabler.registerGoods({{QStringLiteral("QP000001"), QStringLiteral("Nivea Lotion"),
                                QStringLiteral("bottle"), 5900, Tax::Treatment::Standard, 0.18},
                               {QStringLiteral("QP000002"), QStringLiteral("Amoxicillin"),
                                QStringLiteral("strip"), 3000, Tax::Treatment::Exempt, 0}});
    withEnabler.signSale(sampleSale(QStringLiteral("RCP1767225600007")));
    QCOMPARE(enabler.documentsOf(QStringLiteral("RCP1767225600007")).size(), 1);
}

void EfrisDeviceTest::onlyTheServicesCertificateAndKeyAreTrusted()
{
    // A certificate of no authority the till trusts.
    EfrisDevice untrusted(settings(), std::make_shared<HttpsTransport>());
    QCOMPARE(kindOf([&] { untrusted.checkClock(); }), Kind::Unreachable);
    QCOMPARE(m_service->calls(QStringLiteral("T101")), 0);

    // Answers (the time, the symmetric key) not signed by the key the till holds for the service.
    EfrisSettings s = settings();
    // A key set beforehand is held to and not replaced by the one the service offers, so answers
    // signed with the service's real key no longer match.
    s.serverKey = EfrisCrypto::RsaKey::generate();
    EfrisDevice impostor(s, std::make_shared<HttpsTransport>(QList<QByteArray>{m_service->authorityPem()}));
    try {
        impostor.registerGoods({{QStringLiteral("QP000001"), QStringLiteral("Nivea Lotion"),
                                 QStringLiteral("bottle"), 5900, Tax::Treatment::Standard, 0.18}});
        QFAIL("a key of unknown origin was used");
    } catch (const FiscalError& e) {
        // An answer with a wrong signature counts as no answer. Calling it Refused would take the
        // word of an unknown sender for the service's decision.
        QCOMPARE(e.kind(), Kind::Unreachable);
        QCOMPARE(e.text(), QStringLiteral("The answer's signature does not match the fiscal service's key"));
    }
    // The registration itself was not sent: the session broke off at the first answer that did not
    // match.
    QCOMPARE(m_service->calls(QStringLiteral("T130")), 0);

    EfrisSettings noKey = settings();
    noKey.clientKey = {};
    EfrisDevice unset(noKey, std::make_shared<HttpsTransport>());
    // This transport trusts no extra authority either, so getting NotSetUp and not Unreachable
    // shows that the missing till key is noticed before a connection is tried.
    QCOMPARE(kindOf([&] { unset.signSale(sampleSale(QStringLiteral("RCP1"))); }), Kind::NotSetUp);

    QVERIFY(!HttpsTransport::refusal(QStringLiteral("http://efris.example.org/ws")).isEmpty());
    QVERIFY(HttpsTransport::refusal(QStringLiteral("http://127.0.0.1:9880/efristcs/ws/tcsapp/getInformation"))
                .isEmpty());
    QVERIFY(HttpsTransport::refusal(QStringLiteral("https://efrisws.ura.go.ug/ws/taapp/getInformation"))
                .isEmpty());
}

// The sockets and timers of QtNetwork need an application object, and the one without a GUI is
// enough for them.
QTEST_GUILESS_MAIN(EfrisDeviceTest)
#include "efris_device_test.moc"
