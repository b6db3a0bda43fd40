// Compiles the scenario (data/scenario/*.sql and portraits.tsv) into the encrypted game.data,
// after checking every row. The key comes from the environment variable DUNSMARROW_DB_KEY or,
// when that is empty, from the first line of standard input; it is never taken from the command
// line and never printed.
//
// Usage: dunsmarrow_scenario <scenario folder> <game.data>

#include "Scenario.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <scenario folder> <game.data>\n", argv[0]);
        return 2;
    }
    std::string key = qEnvironmentVariable("DUNSMARROW_DB_KEY").toStdString();
    if (key.empty())
        std::getline(std::cin, key);
    if (key.empty()) {
        std::fprintf(stderr, "no database key: set DUNSMARROW_DB_KEY or pass it on standard input\n");
        return 2;
    }
    std::vector<std::string> problems;
    try {
        if (!scenario::Compile(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), key, problems)) {
            for (const std::string& p : problems)
                std::fprintf(stderr, "%s\n", p.c_str());
            std::fprintf(stderr, "%zu problem(s) in the scenario; game.data not written\n", problems.size());
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "the scenario could not be compiled: %s\n", error.what());
        return 1;
    }
    return 0;
}
