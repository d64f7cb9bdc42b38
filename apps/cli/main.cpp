#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
    CLI::App app{"Corvana SQL Dataset Builder (cvSQLBuilder2)", "cvsqlbuilder"};
    app.require_subcommand(0, 1);
    CLI11_PARSE(app, argc, argv);
    return 0;
}
