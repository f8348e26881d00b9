#pragma once

#include <QWidget>

class QCustomPlot;

// One graph whose points arrive while a test runs: the x window scrolls with the newest point
// and the y range only widens.
class LineChart : public QWidget
{
    Q_OBJECT
public:
    explicit LineChart(QWidget* parent = nullptr);
    ~LineChart() override;

    void setXLabel(const QString& label);
    void setYLabel(const QString& label);
    void setXRange(double lower, double upper);
    void setYRange(double lower, double upper);
    void addData(double x, double y);
    void clear();

    QCustomPlot* plotWidget() const { return plot; }

private:
    QCustomPlot* plot;
    double xLower;
    double xUpper;
    double yLower;
    double yUpper;
};
