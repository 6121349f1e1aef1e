#pragma once
// An environment variable set (or, with a null value, unset) for as long as the object lives, and
// restored however the test ends.
#include <QByteArray>
#include <QtGlobal>

struct Variable {
    QByteArray name, saved;
    bool was;
    Variable(const char* n, const QByteArray& value) : name(n), saved(qgetenv(n)), was(qEnvironmentVariableIsSet(n))
    {
        if (value.isNull())
            qunsetenv(n);
        else
            qputenv(n, value);
    }
    ~Variable()
    {
        if (was)
            qputenv(name, saved);
        else
            qunsetenv(name);
    }
};
