#pragma once
// The sections of the shared database, read only: a list without buttons and a chooser. Every
// disciplines panel holds one of its own, whose choices attach sections.
#include "OConstantePanneau.h"

class OConstanteSections : public OConstantePanneau {
    Q_OBJECT
public:
    explicit OConstanteSections(QObject* parent = nullptr);
    void initialiserOConstBoutons(bool) override {}

protected:
    QWidget* construireInterface(Fenetres& f) override;
};
