#pragma once

#include "benchtestdialog.h"

#include <QMap>

class EditItem;
class LineChart;
class QTabWidget;

// The supply-voltage test: the power supply's output is swept from Min to Max by Step; at every
// voltage the stored step chain runs (IDLE request, supply channel and output, beeps, the page
// configuration, the work mode, delays) and frequency, power and current are read into one row of
// the result table and onto a chart each.
class VoltmeterTestDialog : public BenchTestDialog
{
    Q_OBJECT
public:
    enum Eid : int
    {
        Voltage = 0xFD00,
        Step = 0xFD01,
        Min = 0xFD02,
        Max = 0xFD03,
    };

    VoltmeterTestDialog(const S_ChipsTable& chip, const TestInstruments& instruments,
                        QWidget* parent = nullptr);
    ~VoltmeterTestDialog() override;

    QTabWidget* resultTabs() const { return resultTabWidget; }
    QMap<int, EditItem*> voltageItems() const { return items; }
    LineChart* frequencyChart() const { return freqChart; }
    LineChart* powerChart() const { return powChart; }
    LineChart* currentChart() const { return currChart; }

    // The half-width of a chart's first y range around its first value.
    static float yMargin(float y);

signals:
    void setBtnClicked(int index = 0);

public slots:
    void onClickedConfigBtn();

protected:
    void runTest() override;
    void requestPageConfig() override;

private:
    QWidget* createVoltageArea();
    EditItem* createVoltageItem(int eid, const QString& name, const QString& defaultText, int base,
                                const QString& unit);
    QWidget* createVoltageRow();
    QWidget* createVoltageTab();
    void saveVoltageRow();
    void setChartYRange(LineChart* chart, float y);
    // Steps of one point; false ends the run (any warning has been shown).
    bool measurePoint(float volts);

    QTabWidget* resultTabWidget = nullptr;
    LineChart* freqChart = nullptr;
    LineChart* powChart = nullptr;
    LineChart* currChart = nullptr;
    QMap<int, EditItem*> items;
    QMap<int, S_TestTable> settings;
    int configMode = 0;
    bool firstValue[3] = {true, true, true};
};
