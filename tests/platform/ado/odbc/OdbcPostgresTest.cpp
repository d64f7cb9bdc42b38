// The engine against a real network server: a private PostgreSQL reached through Debian's
// PostgreSQL ODBC driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "OdbcTestSupport.h"
#include "platform/ErrorNumbers.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/odbc/OdbcFactory.h"
#include "platform/ado/odbc/OdbcSession.h"
#include "support/PostgresServer.h"

namespace cv::ado::odbc::test {
namespace {

using testsupport::PostgresServer;

std::shared_ptr<engine::Session> OpenPostgres(const PostgresServer& server, const std::string& database) {
    engine::OpenRequest request;
    request.provider = "MSDASQL";
    request.properties = ConnectionString::Parse(server.LoginScript(database));
    request.user = PostgresServer::kUser;
    request.password = PostgresServer::kPassword;
    return OpenOdbcSession(request, OdbcSettings{});
}

// Runs an action and gives back the engine failure it raised, all records kept (number 0 when none).
template <class F>
ProviderFailure FailureOf(F&& action) {
    try {
        action();
    } catch (const ProviderFailure& failure) {
        return failure;
    }
    return ProviderFailure(0, "");
}

class OdbcPostgres : public ::testing::Test {
protected:
    void SetUp() override {
        server = PostgresServer::Shared();
        if (server == nullptr) GTEST_SKIP() << PostgresServer::SkipReason();
        database = server->CreateDatabase();
        session = OpenPostgres(*server, database);
    }

    PostgresServer* server = nullptr;
    std::string database;
    std::shared_ptr<engine::Session> session;
};

// The builder's T-SQL runs as written: bracketed names keep their case, SQL Server's types
// become PostgreSQL's, and an IDENTITY column takes given values and numbers on past them.
TEST_F(OdbcPostgres, BuilderSqlIsCarriedOverAndIdentityFollowsGivenValues) {
    session->Execute("CREATE TABLE [NEWMAIN-x] ([ID] Int IDENTITY(1,1) NOT NULL, [DWGNO] VARCHAR(50) NOT NULL, "
                     "[Note] TEXT NULL, [PRICE] MONEY NULL, [WHEN] DATETIME NULL, [RATE] FLOAT NULL, "
                     "[PAGES] SMALLINT NULL)",
                     nullptr);
    EXPECT_EQ(server->Psql(database, "SELECT column_name || ':' || data_type || ':' || is_identity FROM "
                                     "information_schema.columns WHERE table_name = 'NEWMAIN-x' ORDER BY ordinal_position"),
              "ID:integer:YES\nDWGNO:character varying:NO\nNote:text:NO\nPRICE:numeric:NO\n"
              "WHEN:timestamp without time zone:NO\nRATE:double precision:NO\nPAGES:smallint:NO");

    std::vector<ColumnInfo> columns = session->Catalog().Columns("NEWMAIN-x");
    ASSERT_EQ(columns.size(), 7u);
    {
        auto inserter = session->PrepareInsert("NEWMAIN-x", columns);
        inserter->Insert({Variant(int32_t{41}), Variant("A-1"), Variant("x"), Variant(Currency{123456}),
                          Variant(Date{38048.4375}), Variant(2.5), Variant(int16_t{3})});
        inserter->Insert({Variant(int32_t{7}), Variant("A-2"), Variant(), Variant(), Variant(), Variant(), Variant()});
    }
    {
        // Rows that leave the key to the server are numbered after the highest given value.
        auto inserter = session->PrepareInsert("NEWMAIN-x", columns);
        inserter->Insert({Variant(), Variant("A-3"), Variant(), Variant(), Variant(), Variant(), Variant()});
    }
    EXPECT_EQ(server->Psql(database, "SELECT \"ID\" || ':' || \"DWGNO\" || ':' || COALESCE(\"PRICE\"::text, '-') "
                                     "|| ':' || COALESCE(\"WHEN\"::text, '-') FROM \"NEWMAIN-x\" ORDER BY 1"),
              "41:A-1:12.3456:2004-03-02 10:30:00\n42:A-3:-:-\n7:A-2:-:-");
    EXPECT_EQ(session->CountRows("SELECT * FROM [NEWMAIN-x] WHERE [DWGNO] LIKE 'A-%' ORDER BY [ID]"), 3);
}

// Outside a transaction a refused row raises at once; inside one, rows go many to a statement and
// a refused statement is sent again row by row: the rows it can take are saved, and each refused
// row comes back once, with its values and its own error.
TEST_F(OdbcPostgres, BatchedRowsAreSavedAndRefusedRowsComeBackOneByOne) {
    session->Execute("CREATE TABLE [T] ([K] Int NOT NULL PRIMARY KEY, [V] VARCHAR(5) NULL)", nullptr);
    std::vector<ColumnInfo> columns = session->Catalog().Columns("T");
    auto inserter = session->PrepareInsert("T", columns);
    auto row = [](int key, const char* text) { return std::vector<Variant>{Variant(int32_t{key}), Variant(text)}; };

    inserter->Insert(row(1, "a"));
    ProviderFailure refused = FailureOf([&] { inserter->Insert(row(1, "dup")); });
    EXPECT_EQ(refused.Number(), cv::err::kIntegrityViolation) << refused.Description();
    EXPECT_FALSE(IsTargetFault(refused));

    // 2,500 rows: more than one full statement, with refusals early, in the middle and last.
    ASSERT_TRUE(session->BeginTransaction());
    for (int key = 2; key <= 2501; ++key) {
        inserter->Insert(row(key, "r"));
        if (key == 3 || key == 1200) inserter->Insert(row(key, "dup"));
    }
    inserter->Insert(row(1, "last"));
    // Another connection sees nothing before the commit.
    EXPECT_EQ(server->Psql(database, "SELECT count(*) FROM \"T\""), "1");
    session->CommitTransaction();
    EXPECT_FALSE(session->InTransaction());
    std::vector<engine::RefusedRow> back = session->TakeRefusedRows();
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].values, row(3, "dup"));
    EXPECT_EQ(back[1].values, row(1200, "dup"));
    EXPECT_EQ(back[2].values, row(1, "last"));
    for (const auto& r : back) EXPECT_EQ(r.error.Number(), cv::err::kIntegrityViolation) << r.error.Description();
    EXPECT_TRUE(session->TakeRefusedRows().empty());
    EXPECT_EQ(server->Psql(database, "SELECT count(*) || ' ' || sum(\"K\") || ' ' || count(*) FILTER (WHERE \"V\" = 'dup') FROM \"T\""),
              "2501 " + std::to_string(2501 * 2502 / 2) + " 0");

    // A parameter that was NULL in one statement carries a value in the next, alone or in batches.
    session->Execute("CREATE TABLE [N] ([K] Int NOT NULL, [X] Int NULL, [D] DATETIME NULL)", nullptr);
    auto numbers = session->PrepareInsert("N", session->Catalog().Columns("N"));
    for (bool batched : {false, true}) {
        if (batched) {
            ASSERT_TRUE(session->BeginTransaction());
        }
        for (int key = 0; key < 600; ++key) {
            const bool null = key % 2 == 0;
            numbers->Insert({Variant(int32_t{key}), null ? Variant::Null() : Variant(int32_t{key}),
                             null ? Variant::Null() : Variant(Date{38048.5})});
        }
        if (batched) session->CommitTransaction();
    }
    EXPECT_EQ(server->Psql(database, "SELECT count(\"X\") || ' ' || count(\"D\") || ' ' || count(*) FROM \"N\""),
              "600 600 1200");

    // A rolled-back transaction takes the rows held back with it.
    ASSERT_TRUE(session->BeginTransaction());
    inserter->Insert(row(9000, "c"));
    session->RollbackTransaction();
    inserter->Insert(row(9001, "d"));
    EXPECT_EQ(server->Psql(database, "SELECT string_agg(\"V\", ',') FROM \"T\" WHERE \"K\" > 8000"), "d");
}

// Rows sent many at a time go as one array per column; they store exactly what the same rows
// store sent one at a time: texts with the characters an array literal treats specially, numbers
// in full (a Single as the driver writes it, also into a double column), Currency, dates to the
// millisecond, Yes/No. A text too long for its column is refused, never cut; binary data keeps
// the VALUES form.
TEST_F(OdbcPostgres, RowsSentAsArraysStoreWhatSingleRowsStore) {
    session->Execute("CREATE TABLE [V] ([B] Int NOT NULL, [T] VARCHAR(12) NULL, [M] TEXT NULL, [D] FLOAT NULL, "
                     "[R] REAL NULL, [RD] FLOAT NULL, [C] MONEY NULL, [W] DATETIME NULL, [Y] BIT NULL, "
                     "[S] SMALLINT NULL)",
                     nullptr);
    std::vector<std::string> log;
    session->SetStatementLog([&](const std::string& sql) { log.push_back(sql); });
    auto inserter = session->PrepareInsert("V", session->Catalog().Columns("V"));
    const Variant null = Variant::Null();
    const std::vector<std::vector<Variant>> rows = {
        {Variant("a\"b\\c"), Variant("{x,y} NULL"), Variant(0.1 + 0.2), Variant(0.1f), Variant(0.1f),
         Variant(Currency{-9223372036854775807LL}), Variant(Date{-657434.0}), Variant(true), Variant(int16_t{-32768})},
        {Variant(""), Variant("NULL"), Variant(5e-324), Variant(3.4028235e38f), Variant(1.0000001f),
         Variant(Currency{12345}), Variant(Date{2958465.999988426}), Variant(false), Variant(int16_t{7})},
        {Variant(" lead, trail "), Variant("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"), Variant(-0.0), Variant(-2.5f),
         Variant(123.456f), Variant(Currency{0}), Variant(Date{38048.123456789}), null, null},
        {null, null, null, null, null, null, null, null, null},
    };
    for (int batch : {0, 1}) {
        if (batch == 1) {
            ASSERT_TRUE(session->BeginTransaction());
        }
        for (std::vector<Variant> row : rows) {
            row.insert(row.begin(), Variant(int32_t{batch}));
            inserter->Insert(row);
        }
        if (batch == 1) {
            inserter->Insert({Variant(int32_t{1}), Variant("thirteen chr.")});  // refused, alone
            session->CommitTransaction();
        }
    }
    std::vector<engine::RefusedRow> refused = session->TakeRefusedRows();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].values[1], Variant("thirteen chr."));
    EXPECT_EQ(refused[0].sequence, 8);
    EXPECT_NE(std::find_if(log.begin(), log.end(), [](const std::string& sql) { return sql.find("unnest(") != std::string::npos; }),
              log.end());

    const std::string columns = R"("T", "M", "D", "R", "RD", "C", "W", "Y", "S")";
    auto only = [&](int in, int notIn) {
        return server->Psql(database, "SELECT count(*) FROM (SELECT " + columns + " FROM \"V\" WHERE \"B\" = " +
                                          std::to_string(in) + " EXCEPT ALL SELECT " + columns +
                                          " FROM \"V\" WHERE \"B\" = " + std::to_string(notIn) + ") d");
    };
    EXPECT_EQ(server->Psql(database, "SELECT string_agg(\"B\" || ':' || n, ' ' ORDER BY \"B\") FROM "
                                     "(SELECT \"B\", count(*) n FROM \"V\" GROUP BY \"B\") g"),
              "0:4 1:4");
    EXPECT_EQ(only(0, 1), "0");
    EXPECT_EQ(only(1, 0), "0");
    EXPECT_EQ(server->Psql(database, "SELECT \"T\" || '|' || \"M\" FROM \"V\" WHERE \"B\" = 1 AND \"S\" = 7"), "|NULL");

    // Binary data has no array form: such rows go in VALUES lists and arrive all the same.
    session->Execute("CREATE TABLE [I] ([K] Int NOT NULL, [P] IMAGE NULL)", nullptr);
    auto images = session->PrepareInsert("I", session->Catalog().Columns("I"));
    ASSERT_TRUE(session->BeginTransaction());
    for (int key = 0; key < 300; ++key) images->Insert({Variant(int32_t{key}), Variant(Bytes{0x00, 0x7B, 0x5C, 0xFF})});
    session->CommitTransaction();
    EXPECT_EQ(server->Psql(database, "SELECT count(*) || ' ' || count(DISTINCT \"P\") || ' ' || min(encode(\"P\", 'hex')) FROM \"I\""),
              "300 1 007b5cff");
}

TEST_F(OdbcPostgres, TargetLockIsHeldByOneSessionUntilItCloses) {
    EXPECT_TRUE(session->TryLockTarget());
    auto second = OpenPostgres(*server, database);
    EXPECT_FALSE(second->TryLockTarget());
    // Another database of the same server is another target.
    auto elsewhere = OpenPostgres(*server, server->CreateDatabase());
    EXPECT_TRUE(elsewhere->TryLockTarget());
    session.reset();
    // The server releases the lock when the ended session's process has gone, a moment later.
    bool taken = false;
    for (int attempt = 0; attempt < 100 && !taken; ++attempt) {
        taken = second->TryLockTarget();
        if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(taken);
}

// A connection the server ends mid-work is a fault of the target, not of the row being written.
TEST_F(OdbcPostgres, TerminatedConnectionIsATargetFault) {
    session->Execute("CREATE TABLE [T] ([K] Int NOT NULL)", nullptr);
    auto inserter = session->PrepareInsert("T", session->Catalog().Columns("T"));
    inserter->Insert({Variant(int32_t{1})});
    server->Psql(database, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + database +
                               "' AND pid <> pg_backend_pid()");
    ProviderFailure error = FailureOf([&] { inserter->Insert({Variant(int32_t{2})}); });
    EXPECT_NE(error.Number(), 0);
    EXPECT_TRUE(IsTargetFault(error)) << error.Description();
}

}  // namespace
}  // namespace cv::ado::odbc::test
