#pragma once
// The reference-table panels that differ from the pattern only by their table: branches, grades,
// vocations, specialities, languages, domains, hour codes and modes, element types, examination
// elements and responsibility codes. They share the panel's form, whose fields their descriptions make.
#include "OConstantePanneau.h"

class OConstanteFilieres : public OConstantePanneau {
    Q_OBJECT
public:
    explicit OConstanteFilieres(QObject* parent = nullptr);
};

class OConstanteGrades : public OConstantePanneau {
    Q_OBJECT
public:
    explicit OConstanteGrades(QObject* parent = nullptr);
};

class OConstanteVocations : public OConstantePanneau {
    Q_OBJECT
public:
    explicit OConstanteVocations(QObject* parent = nullptr);
};

class OConstanteSpecialites : public OConstantePanneau {
    Q_OBJECT
public:
    explicit OConstanteSpecialites(QObject* parent = nullptr);
};

class OConstanteLangues : public OConstantePanneau {
    Q_OBJECT
public:
    explicit OConstanteLangues(QObject* parent = nullptr);
};

// Type "D", "E" or "C": "E" rows in white letters, "C" rows in red.
class OConstanteDomaines : public OConstantePanneau {
    Q_OBJECT
public:
    explicit OConstanteDomaines(QObject* parent = nullptr);

protected:
    QColor couleurTexte(ui::TableView* vue, const orm::RecordPtr& row) const override;
};

// Hour codes carry the tutorial-equivalent ratio: a denominator of 0 is refused before writing.
class OConstanteHoraireCodes : public OConstantePanneau {
    Q_OBJECT
public:
    explicit OConstanteHoraireCodes(QObject* parent = nullptr);

protected:
    bool verifierEnPlus() override;
};

// Modes not payable in white letters.
class OConstanteHoraireModes : public OConstantePanneau {
    Q_OBJECT
public:
    explicit OConstanteHoraireModes(QObject* parent = nullptr);

protected:
    QColor couleurTexte(ui::TableView* vue, const orm::RecordPtr& row) const override;
};

// Types whose elements are not chosen in white letters.
class OConstanteTypeEc : public OConstantePanneau {
    Q_OBJECT
public:
    explicit OConstanteTypeEc(QObject* parent = nullptr);

protected:
    QColor couleurTexte(ui::TableView* vue, const orm::RecordPtr& row) const override;
};

class OConstanteElements : public OConstantePanneau {
    Q_OBJECT
public:
    explicit OConstanteElements(QObject* parent = nullptr);
};

class OConstanteResponsabilites : public OConstantePanneau {
    Q_OBJECT
public:
    explicit OConstanteResponsabilites(QObject* parent = nullptr);
};
