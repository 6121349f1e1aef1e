#pragma once
// What the formula engine and the mail sender raise: a name ("formule/DivisionParZero") and a
// reason meant for the user. Callers catch it where they call and turn it into an alert.
#include <QString>

#include <exception>
#include <string>

namespace services {

class ComponentException : public std::exception {
public:
    ComponentException(QString name, QString reason);

    const QString& name() const { return name_; }
    const QString& reason() const { return reason_; }
    // The text shown to the user.
    QString description() const { return reason_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString name_;
    QString reason_;
    std::string what_;
};

} // namespace services
