#pragma once

#include <QRegularExpression>
#include <QTextEdit>

// A text edit whose typed and pasted input must keep the whole text matching a pattern.
class RegexTextEdit : public QTextEdit
{
public:
    explicit RegexTextEdit(const QString& text, QWidget* parent = nullptr);
    ~RegexTextEdit() override;

    bool setPattern(const QString& pattern);
    QString pattern() const;
    bool isMatched(const QString& text) const;
    QString filterText(const QString& in) const;
    bool isTextMatched() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    QRegularExpression expression;
};
