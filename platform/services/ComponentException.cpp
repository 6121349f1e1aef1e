/*
 * Builds the what() text from name_ and reason_, so both must be declared before what_.
 */
#include "services/ComponentException.h"

namespace services {

ComponentException::ComponentException(QString name, QString reason)
    : name_(std::move(name)), reason_(std::move(reason)),
      what_((name_ + QStringLiteral(": ") + reason_).toStdString())
{
}

} // namespace services
