#pragma once
#include <QObject>

// Absence codes, photos and logos.
class UtilAbsences : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void load() {}
};
