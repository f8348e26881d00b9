#pragma once

#include "ammeter.h"
#include "ammeterdevice.h"
#include "ammetersimulator.h"
#include "boardfixture.h"
#include "dbmanager.h"
#include "n9020a.h"
#include "n9020adevice.h"
#include "scpisimulator.h"
#include "serialmanager.h"
#include "serialmanagerdevice.h"
#include "testinstruments.h"
#include "testtablerow.h"
#include "testtablestore.h"
#include "voltmeter.h"

#include <QVector>

#include <memory>

// What a power measurement runs against: the simulated board of BoardFixture, the spectrum
// analyzer on loopback and the ammeter on a pseudo-terminal beside it, with the program's analyzer
// and ammeter connected to them. The analyzer's marker reads 433.92 MHz at -12.5 dBm, the ammeter
// 12.3 in its 200mA range. One per executable: the devices are process-wide singletons.
class PowerBenchFixture : public BoardFixture
{
public:
    // Connecting is setup, not what a test checks: a loaded machine must not fail it, and a
    // connect that works returns at once.
    static constexpr int kConnectMs = 10000;

    // One rule row of the power test: a register stepped by 1 from min to max.
    struct Rule
    {
        int address;
        int min;
        int max;
    };
    // The stored settings of a power run: the rule rows (at most eight), the chip configuration
    // step (0 off, 1 once, 2 every point) and the four waits (IDLE, configuration, registers,
    // measuring), each of `waitMs`, checked or not. IDLE is on, the board measures in Tx Carrier,
    // frequency in MHz, power in dBm, current in mA.
    struct Settings
    {
        QVector<Rule> rules;
        int configMode = 0;
        bool waitsChecked = false;
        int waitMs = 100;
    };

    static void storeSettings(int cid, const Settings& settings)
    {
        const int wait = settings.waitsChecked ? 1 : 0;
        const auto row = [cid](int eid, int enable, int data, const QString& text = QString()) {
            return testTableRow(cid, eid, enable, data, text);
        };
        QVector<S_TestTable> rows{row(0xFEE0, 49, int(settings.rules.size()) - 1),
                                  row(0xFEF0, 1, 0),
                                  row(0xFEF1, wait, settings.waitMs),
                                  row(0xFEF2, settings.configMode != 0, settings.configMode == 2 ? 1 : 0),
                                  row(0xFEF3, wait, settings.waitMs),
                                  row(0xFEF4, wait, settings.waitMs),
                                  row(0xFEF5, 49, 0),
                                  row(0xFEF6, wait, settings.waitMs),
                                  row(0xFEF7, 1, 2, QStringLiteral("MHz")),
                                  row(0xFEF8, 1, 0, QStringLiteral("dBm")),
                                  row(0xFEF9, 1, 1, QStringLiteral("mA"))};
        for (int i = 0; i < settings.rules.size(); ++i) {
            const int base = 0xFE00 + 16 * i;
            const Rule& rule = settings.rules.at(i);
            rows += {row(base + 1, 1, rule.address), row(base + 2, 1, 0), row(base + 3, 1, 1),
                     row(base + 4, 1, rule.min), row(base + 5, 1, rule.max)};
        }
        for (const S_TestTable& r : rows)
            TestTableStore::save(r);
    }

    bool start()
    {
        if (!BoardFixture::start())
            return false;
        // The ammeter's pseudo-terminal joins the board's in the port list.
        const QString ammeterLink = folder.filePath(QStringLiteral("ammeter"));
        qputenv("ZAVIX_SERIAL_PORTS", (board->linkPath() + QLatin1Char(':') + ammeterLink).toLocal8Bit());
        ammeterSim = std::make_unique<AmmeterSimulator>();
        if (!ammeterSim->start(ammeterLink))
            return false;
        ammeterSim->setRange("200mA");
        ammeterSim->setReading("12.3");
        if (!Ammeter::instance()->manualConnect(ammeterLink, kConnectMs))
            return false;

        analyzerSim = std::make_unique<ScpiSimulator>("ACME,N9020A,MY0001,A.1");
        if (!analyzerSim->start())
            return false;
        analyzerSim->setAnswer(":CALC:MARK1:X?", "433920000");
        analyzerSim->setAnswer(":CALC:MARK1:Y?", "-12.5");
        return connectAnalyzer();
    }

    // The chip row of `cid` in the fixture's database (a default row when there is none).
    static S_ChipsTable chipRow(int cid)
    {
        QVector<S_ChipsTable> chips;
        DbManager db;
        db.findChipsTable(chips, cid, QString());
        return chips.value(0);
    }

    // The board, analyzer and ammeter faces a power window gets from the main window, for one
    // opened without it. Made on the first call, kept with the fixture.
    TestInstruments instruments()
    {
        if (!boardFace) {
            boardFace = std::make_unique<SerialManagerDevice>();
            analyzerFace = std::make_unique<N9020ADevice>();
            ammeterFace = std::make_unique<AmmeterDevice>();
        }
        TestInstruments faces;
        faces.board = boardFace.get();
        faces.analyzer = analyzerFace.get();
        faces.ammeter = ammeterFace.get();
        return faces;
    }

    // Connects the analyzer again when something dropped it.
    bool connectAnalyzer()
    {
        N9020A* analyzer = N9020A::instance();
        return analyzer->isConnected() ||
               analyzer->manualConnect(analyzerSim->host(), analyzerSim->port(), kConnectMs);
    }

    void stop()
    {
        ammeterFace.reset();
        analyzerFace.reset();
        boardFace.reset();
        SerialManager::instance()->shutdown(3000);
        N9020A::instance()->shutdown(3000);
        Ammeter::instance()->shutdown(3000);
        Voltmeter::instance()->shutdown(3000);
        ammeterSim.reset();
        analyzerSim.reset();
        board.reset();
    }

    std::unique_ptr<AmmeterSimulator> ammeterSim;
    std::unique_ptr<ScpiSimulator> analyzerSim;

private:
    std::unique_ptr<SerialManagerDevice> boardFace;
    std::unique_ptr<N9020ADevice> analyzerFace;
    std::unique_ptr<AmmeterDevice> ammeterFace;
};
