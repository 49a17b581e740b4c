// The set-up tool: creates the ERP and local databases on a PostgreSQL server and writes the parameter
// file of an application folder.
//   TessaroSetup databases --server H [--port P] --user U [--password W] --database D --company ID
//                          --user-name NAME [--seed FILE] SQLFILE...
//   TessaroSetup param --home DIR [--template FILE --values FILE[,FILE...]] [Section/Key=value...]
#include "SetUpTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <cstdio>
#include <exception>

namespace {

int Usage() {
    std::fputs("usage: TessaroSetup databases --server H [--port P] --user U [--password W] --database D "
               "--company ID --user-name NAME [--seed FILE] SQLFILE...\n"
               "       TessaroSetup param --home DIR [--template FILE --values FILE[,FILE...]] "
               "[Section/Key=value...]\n",
               stderr);
    return 2;
}

/// Splits "--name value" options from the other arguments; false for an option without its value.
bool Options(const QStringList& AArguments, QMap<QString, QString>& AOptions, QStringList& ARest) {
    for (qsizetype i = 0; i < AArguments.size(); ++i) {
        if (!AArguments[i].startsWith(QLatin1String("--"))) {
            ARest << AArguments[i];
            continue;
        }
        if (i + 1 >= AArguments.size())
            return false;
        AOptions[AArguments[i].mid(2)] = AArguments[i + 1];
        ++i;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return Usage();
    const QString command = arguments.takeFirst();
    QMap<QString, QString> options;
    QStringList rest;
    if (!Options(arguments, options, rest))
        return Usage();
    try {
        using namespace tessaro::setup;
        if (command == QLatin1String("databases")) {
            const TSetUpServer server{options.value("server"), options.value("port"), options.value("user"),
                                      options.value("password"), options.value("database")};
            const TLocalSeed seed{options.value("company"), options.value("user-name"),
                                  options.value("seed")};
            if (server.Server.isEmpty() || server.User.isEmpty() || server.DataBase.isEmpty() ||
                seed.CompanyID.isEmpty() || seed.UserName.isEmpty() || rest.isEmpty())
                return Usage();
            CreateErpDatabase(server, rest);
            ConnectTo(server, seed);
            CreateLocalDatabase(seed);
            std::printf("databases ready: %s\n", qPrintable(server.DataBase));
            return 0;
        }
        if (command == QLatin1String("param")) {
            const QString home = options.value("home");
            QStringList assignments;
            if (options.contains("template")) {
                QMap<QString, QString> values;
                for (const QString& file : options.value("values").split(u',', Qt::SkipEmptyParts))
                    values.insert(ReadValuesFile(file));
                assignments = ReadParamTemplate(options.value("template"), values);
            }
            assignments << rest; // given values win over the template's
            if (home.isEmpty() || assignments.isEmpty())
                return Usage();
            QDir().mkpath(home + QStringLiteral("/Param"));
            qputenv("TESSARO_HOME", QFile::encodeName(QDir(home).absolutePath()));
            WriteParamAssignments(assignments);
            std::printf("parameter file written: %s/Param/ComParam.xml\n", qPrintable(home));
            return 0;
        }
        return Usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "TessaroSetup: %s\n", e.what());
        return 1;
    }
}
