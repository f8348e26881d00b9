#pragma once

#include <QVector>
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
    // The points in order, drawn with one replot.
    void addData(const QVector<double>& xs, const QVector<double>& ys);
    // Keeps at most `points` of the newest points (0: all).
    void setPointLimit(int points);
    void clear();

    QCustomPlot* plotWidget() const { return plot; }

private:
    void takePoint(double x, double y);

    QCustomPlot* plot;
    int pointLimit = 0;
    double xLower;
    double xUpper;
    double yLower;
    double yUpper;
};
