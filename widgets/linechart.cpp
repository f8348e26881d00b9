// The plot library's header uses the foreach keyword that the project switches off.
#undef QT_NO_FOREACH

#include "linechart.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <qcustomplot.h>

// The plot starts with graph 0, which addData and takePoint write to; the axes' starting ranges
// are kept so clear can put them back.
LineChart::LineChart(QWidget* parent) : QWidget(parent), plot(new QCustomPlot(this))
{
    plot->addGraph();
    xLower = plot->xAxis->range().lower;
    xUpper = plot->xAxis->range().upper;
    yLower = plot->yAxis->range().lower;
    yUpper = plot->yAxis->range().upper;
    auto* row = new QHBoxLayout;
    row->addWidget(plot);
    auto* column = new QVBoxLayout;
    column->addLayout(row);
    setLayout(column);
}

LineChart::~LineChart() = default;

void LineChart::setXLabel(const QString& label)
{
    plot->xAxis->setLabel(label);
}

void LineChart::setYLabel(const QString& label)
{
    plot->yAxis->setLabel(label);
}

void LineChart::setXRange(double lower, double upper)
{
    xLower = lower;
    xUpper = upper;
    plot->xAxis->setRange(lower, upper);
}

void LineChart::setYRange(double lower, double upper)
{
    yLower = lower;
    yUpper = upper;
    plot->yAxis->setRange(lower, upper);
}

void LineChart::addData(double x, double y)
{
    addData(QVector<double>{x}, QVector<double>{y});
}

void LineChart::addData(const QVector<double>& xs, const QVector<double>& ys)
{
    // Vectors of unequal length are paired up to the shorter one and the extra values are ignored;
    // empty input returns at once, without a replot.
    const int n = qMin(xs.size(), ys.size());
    if (n == 0)
        return;
    for (int i = 0; i < n; ++i)
        takePoint(xs.at(i), ys.at(i));
    // The limit is applied once, after the whole batch: with a limit of 100, 80 points held and 50
    // added, the 30 oldest go.
    QSharedPointer<QCPGraphDataContainer> points = plot->graph(0)->data();
    if (pointLimit > 0 && points->size() > pointLimit) {
        // By position, not by key: points may share an x value.
        const QVector<QCPGraphData> newest(points->constEnd() - pointLimit, points->constEnd());
        // true tells the container the kept points are already in key order, so it does not sort
        // them again.
        points->set(newest, true);
    }
    plot->replot();
}

void LineChart::takePoint(double x, double y)
{
    // A point past the upper end scrolls the window so that x becomes its right edge, with the
    // width cut to a whole number: a span of 10.7 gives [x - 10, x].
    const QCPRange xr = plot->xAxis->range();
    if (x > xr.upper) {
        const double span = double(qint64(xr.upper - xr.lower));
        plot->xAxis->setRange(x - span, x);
    }
    // Each end grows only when a point lies beyond it, so the y range never narrows while points
    // arrive.
    QCPRange yr = plot->yAxis->range();
    if (y < yr.lower)
        yr.lower = y;
    if (y > yr.upper)
        yr.upper = y;
    plot->yAxis->setRange(yr);
    plot->graph(0)->addData(x, y);
}

void LineChart::setPointLimit(int points)
{
    // A negative limit is stored as 0, which keeps every point.
    pointLimit = qMax(0, points);
}

void LineChart::clear()
{
    plot->xAxis->setRange(xLower, xUpper);
    plot->yAxis->setRange(yLower, yUpper);
    // Removing the graphs drops every point; a fresh graph 0 is added because addData and
    // takePoint use graph(0). Labels and the point limit stay as they are.
    plot->clearGraphs();
    plot->addGraph();
    plot->replot();
}
