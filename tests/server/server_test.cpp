// The campaign server without a socket: the bodies it parses, its secrets,
// its database's migration and durability of what it acknowledged, and its
// answers to requests as plain records.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "sky/server/api.hpp"
#include "sky/server/body.hpp"
#include "sky/server/secrets.hpp"
#include "sky/server/store.hpp"

namespace quorvel::sky::server {
namespace {

// A fresh folder, removed at the end.
struct Folder {
  // Every database and token file a test makes lies under this path, so the one recursive removal
  // in the destructor also takes the side files SQLite puts next to a database.
  std::filesystem::path path;
  Folder() {
    // mkdtemp writes the chosen name over the six X's in place, so this must be a writable array
    // and not a pointer to a literal.
    char name[] = "/tmp/quorvel-server-test-XXXXXX";
    path = ::mkdtemp(name);
  }
  // Locals are destroyed in reverse order, so a Store declared after its Folder closes the
  // database before the folder goes. Keep that order of declaration in new tests.
  ~Folder() { std::filesystem::remove_all(path); }
};

TEST(ServerBody, TimingBodies) {
  struct Case {
    const char* body;
    const char* problem;  // empty: parsed
  };
  // A number is taken where a string would do ("lat":1, "contact":2), and a null sigma counts as
  // not given. A place and a latitude together are refused, as are a field named twice, an unknown
  // field and a tab inside a value.
  const Case cases[] = {
      {R"({"joinCode":"A","lat":1,"lon":2,"contact":"II","time":"2012-06-05T22:00:00"})", ""},
      {R"({"joinCode":"A","place":"Honolulu","contact":2,"time":"2012-06-05T22:00:00"})", ""},
      {R"({"joinCode":"A","lat":1.5e1,"lon":-2,"contact":"II","time":"t","sigma":null})", ""},
      {R"({"lat":1,"lon":2,"contact":"II","time":"t"})", "joinCode: required"},
      {R"({"joinCode":"A","lat":1,"contact":"II","time":"t"})", "lon: required (or a place)"},
      {R"({"joinCode":"A","place":"X","lat":1,"contact":"II","time":"t"})", "place: give a place"},
      {R"({"joinCode":"A","lat":1,"lon":2,"time":"t"})", "contact: required"},
      {R"({"joinCode":"A","lat":[1],"lon":2,"contact":"II","time":"t"})", "lat: must be a string"},
      {R"({"joinCode":"A","lat":1,"lon":2,"contact":"II","time":"t","x":1})", "unknown field"},
      {R"({"joinCode":"A","joinCode":"B","lat":1,"lon":2,"contact":"II","time":"t"})",
       "joinCode: given twice"},
      {R"({"joinCode":"A","lat":1,"lon":2,"contact":"II","time":"t","observer":"a\tb"})",
       "observer: must be one line"},
      {R"([1,2])", "must be a JSON object"},
      {R"({"joinCode":)", "not JSON"},
      {"", "not JSON"},
  };
  for (const Case& c : cases) {
    // Both are made anew for each row, so a message left by one body cannot satisfy the check of
    // the next.
    TimingBody body;
    std::string problem;
    const bool parsed = ParseTimingBody(c.body, body, problem);
    EXPECT_EQ(parsed, std::string(c.problem).empty()) << c.body << ": " << problem;
    // An empty fragment is found at position 0 of any text, so this line tests only the refused
    // rows; the fragment may stand anywhere in the message.
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.body << ": " << problem;
  }
}

TEST(ServerBody, LogLinesReadBackAsTyped) {
  // Commas, quotes and a leading # survive the trip through the CSV.
  TimingFields f{"#1 \"Cook, J.\"", "1", "2", "", "II", "2012-06-05T22:00:00", "", ""};
  // Only the first field holds a comma or quotes, so only it is wrapped, with each inner quote
  // doubled. Eight fields give seven commas outside the quotes, and an empty field is simply
  // nothing between two of them.
  EXPECT_EQ(LogLine(f), "\"#1 \"\"Cook, J.\"\"\",1,2,,II,2012-06-05T22:00:00,,");
}

// Sixteen random bytes are written as 32 hex digits, which is why the length checked is twice the
// argument. Two draws that agree would mean the generator repeats itself.
TEST(ServerSecrets, RandomAndCompared) {
  const std::string a = RandomHex(16);
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, RandomHex(16));
  const std::string code = NewJoinCode();
  EXPECT_EQ(code.size(), 16u);
  // find_first_of takes its argument as a set of characters, so this fails if even one of the four
  // letters appears anywhere in the code.
  EXPECT_EQ(code.find_first_of("ILOU"), std::string::npos);
  EXPECT_TRUE(SameSecret(a, a));
  // A prefix of the secret, the secret with one more digit and an empty text must all fail, so the
  // comparison has to take the lengths into account as well as the shared characters.
  EXPECT_FALSE(SameSecret(a, a.substr(0, 31)));
  EXPECT_FALSE(SameSecret(a, a + "0"));
  EXPECT_FALSE(SameSecret("", a));
  std::string b = a;
  // Only the last of the 32 digits is changed, and always to a different one, so a comparison that
  // stops early would wrongly call the two equal.
  b[31] = b[31] == '0' ? '1' : '0';
  EXPECT_FALSE(SameSecret(a, b));
}

// The first call writes the file and sets made; the second reads the same token back and clears
// it. A file whose mode or content is not acceptable throws instead of being replaced.
TEST(ServerSecrets, TokenFileMadeOnceAndPrivate) {
  Folder folder;
  const std::string path = (folder.path / "token").string();
  bool made = false;
  const std::string token = OrganiserToken(path, made);
  EXPECT_TRUE(made);
  EXPECT_GE(token.size(), 32u);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file-type bits that st_mode also carries, leaving the permissions alone to
  // compare.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(OrganiserToken(path, made), token);
  EXPECT_FALSE(made);
  ::chmod(path.c_str(), 0644);
  // The token inside is still the good one; the wider mode alone makes the call throw.
  EXPECT_THROW(OrganiserToken(path, made), std::runtime_error);
  // The unnamed stream closes at the end of this statement, so the text is on disk before it is
  // read. The mode is then set to 0600, which leaves the shortness of the token as the reason to
  // refuse.
  std::ofstream(folder.path / "short") << "abc\n";
  ::chmod((folder.path / "short").c_str(), 0600);
  EXPECT_THROW(OrganiserToken((folder.path / "short").string(), made), std::runtime_error);
}

TEST(ServerStore, OlderSchemaMigratedNewerRefused) {
  Folder folder;
  const std::string path = (folder.path / "old.sqlite").string();
  {
    // A file of schema 1, as the first release wrote it, with a timing.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The timing is given row 7 and not 1, so finding 7 after the migration shows that the row was
    // kept with its number and not inserted afresh. The last statement stamps the file as schema
    // 1.
    const char* v1 =
        "CREATE TABLE campaigns(id INTEGER PRIMARY KEY, name TEXT NOT NULL, transit TEXT NOT "
        "NULL, join_code TEXT NOT NULL UNIQUE, created TEXT NOT NULL);"
        "CREATE TABLE timings(id INTEGER PRIMARY KEY, campaign INTEGER NOT NULL REFERENCES "
        "campaigns(id), observer TEXT NOT NULL, lat TEXT NOT NULL, lon TEXT NOT NULL, height TEXT "
        "NOT NULL, contact TEXT NOT NULL, time TEXT NOT NULL, sigma TEXT NOT NULL, clock TEXT NOT "
        "NULL, created TEXT NOT NULL, removed TEXT);"
        "CREATE TABLE audit(id INTEGER PRIMARY KEY, at TEXT NOT NULL, who TEXT NOT NULL, action "
        "TEXT NOT NULL, campaign INTEGER NOT NULL, row INTEGER NOT NULL, detail TEXT NOT NULL);"
        "INSERT INTO campaigns VALUES(1, 'old', '2004-06-08', 'CODE', 'then');"
        "INSERT INTO timings VALUES(7, 1, 'o', '1', '2', '', 'II', '2004-06-08T05:00:00', '', '',"
        " 'then', NULL);"
        "PRAGMA user_version=1;";
    ASSERT_EQ(sqlite3_exec(db, v1, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  {
    // Opening the Store is what migrates the file. The inner scope closes it again before the
    // plain SQLite connection below looks at the result.
    Store store(path);
    ASSERT_EQ(store.Timings(1).size(), 1u);
    EXPECT_EQ(store.Timings(1)[0].row, 7);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(s, 0), Store::SchemaVersion);
  sqlite3_finalize(s);
  // WAL mode is recorded in the database file itself, so a new connection reports what the Store
  // set.
  sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
  sqlite3_finalize(s);
  // 99 stands for a schema later than this program knows; opening such a file must throw and not
  // treat it as one to migrate.
  sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  EXPECT_THROW(Store{path}, StoreError);
}

TEST(ServerStore, ConcurrentTimingsAllCommittedAndAudited) {
  Folder folder;
  Store store((folder.path / "c.sqlite").string());
  const Campaign c = store.CreateCampaign("c", "2012-06-05", "CODE");
  std::vector<std::thread> threads;
  // Sized before any thread starts and never resized, so each thread can append to its own inner
  // vector without a lock.
  std::vector<std::vector<std::int64_t>> rows(8);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    // k is captured by value because the loop goes on changing it; the rest is captured by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, k] {
      for (int i = 0; i < 25; ++i) {
        const TimingFields f{"t" + std::to_string(k), "1", "2", "", "II", "t", "", ""};
        rows[k].push_back(store.AddTiming(c.id, f, "join code CODE"));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(store.Timings(c.id).size(), 200u);
  // Eight threads of 25 make 200 timings, and the campaign's creation adds one more audit entry.
  // The revision below stays at 200, so it does not count the creation.
  EXPECT_EQ(store.Audit(c.id).size(), 201u);
  EXPECT_EQ(store.Revision(c.id), 200u);
  EXPECT_TRUE(store.RemoveTiming(c.id, rows[0][0], "organiser"));
  // The row is already removed, so a second removal reports false and changes nothing.
  EXPECT_FALSE(store.RemoveTiming(c.id, rows[0][0], "organiser"));
  EXPECT_EQ(store.Timings(c.id).size(), 199u);
}

TEST(ServerApi, AnswersWithoutASocket) {
  Folder folder;
  Store store((folder.path / "a.sqlite").string());
  Service service(store, std::string(64, 'a'));
  const std::string bearer = "Bearer " + std::string(64, 'a');
  // The values are, in order, method, path, query, content type, authorisation, join code and
  // body; the table below relies on the same order.
  Request create{"POST",
                 "/api/campaigns",
                 {},
                 "application/json",
                 bearer,
                 "",
                 R"({"name":"A","transit":"2012-06-05"})"};
  const Response made = service.Handle(create);
  ASSERT_EQ(made.status, 201) << made.body;
  const auto answer = nlohmann::json::parse(made.body);
  const std::string id = std::to_string(answer["id"].get<int>());
  const std::string join = answer["joinCode"];
  struct Case {
    Request request;
    int status;
  };
  // The join code opens a campaign from its own field or from the query; no credential, or a wrong
  // bearer of the right length, gives 403. The twenty-digit id is too large for 64 bits and must
  // answer 404 like the id "x". A campaign without timings has no result yet, hence 422.
  const Case cases[] = {
      {{"GET", "/api/campaigns/" + id, {}, "", "", join, ""}, 200},
      {{"GET", "/api/campaigns/" + id, {}, "", "", "", ""}, 403},
      {{"GET", "/api/campaigns/" + id, {{"join", join}}, "", "", "", ""}, 200},
      {{"GET", "/api/campaigns/" + id, {}, "", "Bearer " + std::string(64, 'b'), "", ""}, 403},
      {{"GET", "/api/campaigns/" + id + "/result", {}, "", bearer, "", ""}, 422},
      {{"GET", "/api/campaigns/x", {}, "", bearer, "", ""}, 404},
      {{"GET", "/api/campaigns/99999999999999999999", {}, "", bearer, "", ""}, 404},
      {{"GET", "/api/sites", {{"q", "Honolulu"}}, "", "", "", "x"}, 400},
      {{"PUT", "/api/campaigns", {}, "application/json", bearer, "", "{}"}, 405},
      {{"POST", "/index.html", {}, "", "", "", ""}, 405},
      {{"GET", "/", {}, "", "", "", ""}, 200},
      {{"GET", "/nothing.html", {}, "", "", "", ""}, 404},
  };
  for (const Case& c : cases) {
    const Response r = service.Handle(c.request);
    EXPECT_EQ(r.status, c.status) << c.request.method << " " << c.request.path << ": " << r.body;
  }
}

}  // namespace
}  // namespace quorvel::sky::server
