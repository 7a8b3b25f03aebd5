#pragma once

// The working directory for a start-up, put back when the test is done.

#include <QDir>
#include <QString>

class ImVerzeichnis {
public:
    explicit ImVerzeichnis(const QString &pfad) : vorher_(QDir::currentPath()) { QDir::setCurrent(pfad); }
    ~ImVerzeichnis() { QDir::setCurrent(vorher_); }

private:
    QString vorher_;
};

