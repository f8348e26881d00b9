#pragma once

#include <QDialog>

// Help > About: the logo beside the program name with the version stored in the database,
// the maker's notice of rights and web address, and "Ok".
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
};
