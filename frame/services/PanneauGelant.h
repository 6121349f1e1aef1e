#pragma once
// A panel that holds the whole application while it is on screen: the main window, the tabs and
// the modules are frozen when it comes forward, and given back however it goes away (its close
// box, Escape, a hide by its controller). A panel opened while another window holds the
// application does not come forward: that hold is not its to give back.
#include <QObject>
#include <QPointer>
#include <QWidget>

class PanneauGelant : public QObject {
    Q_OBJECT
public:
    explicit PanneauGelant(QWidget* panneau, QObject* parent = nullptr);

    // Whether the application is free for the panel to come forward; the panel on screen
    // already answers false too.
    bool peutAfficher() const;
    // Brings the panel forward and freezes the application; nothing when it cannot.
    bool afficher();
    // Brings the panel forward over a window of its own that may hold the application already:
    // it then freezes the application only when it was free, and gives back only that.
    void afficherSurFenetre();
    // Hides the panel; the application comes back with it.
    void fermer();
    bool estAffiche() const { return panneau_ && panneau_->isVisible(); }
    bool tientApplication() const { return tient_; }

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void rendre();

    QPointer<QWidget> panneau_;
    bool tient_ = false;
};
