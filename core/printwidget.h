#pragma once

#include <QDockWidget>

#include <functional>

class QMenu;
class QTextBrowser;

// The debug dock: collects debugPrint texts from any thread and stamps them with the local time.
class PrintWidget : public QDockWidget
{
    Q_OBJECT
public:
    // Creates the dock on first use, and again after the user closed (and so deleted) it.
    // Must run in the GUI thread; debugPrint takes care of that for other threads.
    static PrintWidget* instance();
    // The instance if one exists, without creating it.
    static PrintWidget* existing();

    explicit PrintWidget(QWidget* parent = nullptr);
    ~PrintWidget() override;

    void clear();
    QSize sizeHint() const override;
    QTextBrowser* browser() const { return textBrowser; }

    // The context menu of the text view, built fresh for each request.
    QMenu* createTextBrowserMenu();

    // Milliseconds since the epoch; replaceable so the 200 ms stamping rule can be checked exactly.
    static void setClock(std::function<qint64()> clock);

signals:
    void printed(const QString& text);
    void closed();

public slots:
    void onPrintDebug(const QString& text);
    void onShowTextBrowserMenu(const QPoint& point);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QTextBrowser* textBrowser = nullptr;
    qint64 lastScrollTime = 0;
};
