/*
 * Keeps campaigns, timings and their audit in SQLite through two connections, one that writes and
 * one that only reads, each behind its own mutex. A change runs inside InTransaction together with
 * its audit row, so both are kept or neither is. AddTiming queues its row, and one of the calling
 * threads commits the whole queue through CommitBatch while the others wait. After a commit Bump
 * raises the campaign's revision, which lives in memory only. queueMutex_ is never held while
 * writeMutex_ is taken, so rows can queue up during a sync to disk.
 */
#include "sky/server/store.hpp"

#include <ctime>
#include <utility>

namespace quorvel::sky::server {

namespace {

// A prepared statement, finalised at the end of its scope.
class Statement {
 public:
  // When preparing fails s_ stays null and the destructor does not run, so nothing is left to
  // finalise.
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) {
      throw StoreError{std::string("database: ") + sqlite3_errmsg(db)};
    }
  }
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters count from 1, while the columns of Text and Int count from 0. SQLITE_TRANSIENT has
  // SQLite copy the text, so a temporary such as NowText() may be bound.
  Statement& Bind(int i, const std::string& text) {
    Check(sqlite3_bind_text(s_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& Bind(int i, std::int64_t value) {
    Check(sqlite3_bind_int64(s_, i, value));
    return *this;
  }
  // True while there is a row.
  bool Step() {
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw StoreError{std::string("database: ") + sqlite3_errmsg(db_)};
  }
  // The text is asked for before its length, so that the length is that of the converted text. It
  // is copied because SQLite's pointer lasts only until the next step; a NULL column gives an
  // empty string.
  std::string Text(int column) {
    const unsigned char* text = sqlite3_column_text(s_, column);
    const int n = sqlite3_column_bytes(s_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(n))
                : std::string();
  }
  std::int64_t Int(int column) { return sqlite3_column_int64(s_, column); }
  // Ready to be bound and stepped again.
  void Reset() {
    // The result of sqlite3_reset only repeats the last step's error, which Step has already
    // thrown. Resetting alone would keep the old bindings.
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) throw StoreError{std::string("database: ") + sqlite3_errmsg(db_)};
  }
  sqlite3* db_;
  sqlite3_stmt* s_ = nullptr;
};

void Execute(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : "unknown error";
    sqlite3_free(message);
    throw StoreError{"database: " + text};
  }
}

// NOMUTEX turns off SQLite's own locking of the connection, so callers must never use one from two
// threads at once; Store's mutexes see to that.
sqlite3* Open(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    // A failed open may still leave a handle, which holds the message and must be closed; the
    // message is copied first.
    std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw StoreError{path + ": cannot open the database: " + message};
  }
  // Waits up to 10 seconds for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(db, 10000);
  return db;
}

// The migrations, each from the version of its index to the next; a file
// of an older version is brought forward, one of a newer one refused.
constexpr const char* Migrations[] = {
    // 0 -> 1: campaigns, their timings, the audit.
    "CREATE TABLE campaigns(id INTEGER PRIMARY KEY, name TEXT NOT NULL, transit TEXT NOT NULL,"
    " join_code TEXT NOT NULL UNIQUE, created TEXT NOT NULL);"
    "CREATE TABLE timings(id INTEGER PRIMARY KEY,"
    " campaign INTEGER NOT NULL REFERENCES campaigns(id), observer TEXT NOT NULL,"
    " lat TEXT NOT NULL, lon TEXT NOT NULL, height TEXT NOT NULL, contact TEXT NOT NULL,"
    " time TEXT NOT NULL, sigma TEXT NOT NULL, clock TEXT NOT NULL, created TEXT NOT NULL,"
    " removed TEXT);"
    "CREATE TABLE audit(id INTEGER PRIMARY KEY, at TEXT NOT NULL, who TEXT NOT NULL,"
    " action TEXT NOT NULL, campaign INTEGER NOT NULL, row INTEGER NOT NULL, detail TEXT NOT "
    "NULL);",
    // 1 -> 2: a campaign's timings found by its index.
    "CREATE INDEX timings_campaign ON timings(campaign, id);"
    "CREATE INDEX audit_campaign ON audit(campaign, id);",
};
// Entry v leads from version v to v + 1, so a new migration goes at the end and SchemaVersion
// rises with it. Changing an old entry would not reach files already past it.
static_assert(std::size(Migrations) == Store::SchemaVersion);

// The time now, UTC, as 2026-12-18T01:02:03Z.
std::string NowText() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string TimingDetail(const TimingFields& f) {
  return f.observer + "," + f.lat + "," + f.lon + "," + f.height + "," + f.contact + "," + f.time +
         "," + f.sigma + "," + f.clock;
}

// Must be called inside the transaction of the change it records. Its insert replaces the
// connection's last row id and change count, so callers read those first.
void AddAudit(sqlite3* db, const std::string& who, const std::string& action, std::int64_t campaign,
              std::int64_t row, const std::string& detail) {
  Statement s(db, "INSERT INTO audit(at, who, action, campaign, row, detail) VALUES(?,?,?,?,?,?)");
  s.Bind(1, NowText()).Bind(2, who).Bind(3, action).Bind(4, campaign).Bind(5, row).Bind(6, detail);
  s.Step();
}

// Runs `work` in one write transaction: committed when it returns, rolled
// back (and what it threw passed on) when it throws.
template <class Work>
void InTransaction(sqlite3* db, Work&& work) {
  // IMMEDIATE takes the write lock at the start, so the transaction cannot read first and then
  // find the lock taken when it comes to write.
  Execute(db, "BEGIN IMMEDIATE");
  try {
    std::forward<Work>(work)();
    Execute(db, "COMMIT");
  } catch (...) {
    // Called directly, not through Execute, so that a failing rollback cannot replace the error
    // being passed on.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace

Store::Store(const std::string& path) {
  write_ = Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  try {
    // These come before the transaction: SQLite cannot switch to WAL inside one and ignores a
    // change of foreign_keys there.
    Execute(write_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
    // Reading the version and migrating share one write transaction, so two processes opening the
    // file together cannot both apply a migration, and a failure leaves the old version whole.
    InTransaction(write_, [&] {
      int version = 0;
      {
        Statement s(write_, "PRAGMA user_version");
        if (s.Step()) version = static_cast<int>(s.Int(0));
      }
      if (version > SchemaVersion) {
        throw StoreError{path + ": made by a newer quorvel-sky (schema " + std::to_string(version) +
                         ", this one knows up to " + std::to_string(SchemaVersion) + ")"};
      }
      // A file of version 1 runs only Migrations[1] and becomes version 2; a new file reports 0
      // and runs both.
      for (int v = version; v < SchemaVersion; ++v) {
        Execute(write_, Migrations[v]);
        Execute(write_, ("PRAGMA user_version=" + std::to_string(v + 1)).c_str());
      }
    });
    // Opened last, because a read-only connection cannot create the file, and by now its tables
    // exist.
    read_ = Open(path, SQLITE_OPEN_READONLY);
  } catch (...) {
    // The destructor does not run when the constructor throws, so the write connection is closed
    // here.
    sqlite3_close(write_);
    throw;
  }
}

Store::~Store() {
  sqlite3_close(read_);
  sqlite3_close(write_);
}

Campaign Store::CreateCampaign(const std::string& name, const std::string& transit,
                               const std::string& joinCode) {
  const std::lock_guard lock(writeMutex_);
  Campaign c{0, name, transit, joinCode, NowText()};
  InTransaction(write_, [&] {
    Statement s(write_, "INSERT INTO campaigns(name, transit, join_code, created) VALUES(?,?,?,?)");
    s.Bind(1, name).Bind(2, transit).Bind(3, joinCode).Bind(4, c.created);
    s.Step();
    // Taken before AddAudit, whose own insert would change it.
    c.id = sqlite3_last_insert_rowid(write_);
    AddAudit(write_, "organiser", "create campaign", c.id, 0, name + " (" + transit + ")");
  });
  return c;
}

std::optional<Campaign> Store::FindCampaign(std::int64_t id) {
  const std::lock_guard lock(readMutex_);
  Statement s(read_, "SELECT id, name, transit, join_code, created FROM campaigns WHERE id = ?");
  s.Bind(1, id);
  if (!s.Step()) return std::nullopt;
  return Campaign{s.Int(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4)};
}

std::vector<Campaign> Store::Campaigns() {
  const std::lock_guard lock(readMutex_);
  Statement s(read_, "SELECT id, name, transit, join_code, created FROM campaigns ORDER BY id");
  std::vector<Campaign> all;
  while (s.Step()) all.push_back({s.Int(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4)});
  return all;
}

// Gives every Pending either its row or a problem, and does not let a StoreError out. The batch is
// one transaction, so one failing row undoes them all, and rows already numbered go back to 0.
void Store::CommitBatch(std::vector<Pending*>& batch) {
  const std::lock_guard lock(writeMutex_);
  try {
    InTransaction(write_, [&] {
      Statement s(write_,
                  "INSERT INTO timings(campaign, observer, lat, lon, height, contact, time, sigma,"
                  " clock, created) VALUES(?,?,?,?,?,?,?,?,?,?)");
      for (Pending* p : batch) {
        const TimingFields& f = *p->fields;
        s.Reset();
        s.Bind(1, p->campaign).Bind(2, f.observer).Bind(3, f.lat).Bind(4, f.lon).Bind(5, f.height);
        s.Bind(6, f.contact).Bind(7, f.time).Bind(8, f.sigma).Bind(9, f.clock).Bind(10, NowText());
        s.Step();
        p->row = sqlite3_last_insert_rowid(write_);
        AddAudit(write_, *p->who, "add timing", p->campaign, p->row, TimingDetail(f));
      }
    });
  } catch (const StoreError& e) {
    for (Pending* p : batch) {
      p->row = 0;
      p->problem = e.message;
    }
  }
  // Bumped only after the commit: a caller that reads Revision before Timings then never has a
  // number newer than its rows. A failed batch raises it too, which costs a needless reload at
  // most.
  for (Pending* p : batch) Bump(p->campaign);
}

std::int64_t Store::AddTiming(std::int64_t campaign, const TimingFields& fields,
                              const std::string& who) {
  // The queue holds a pointer to this local and to the caller's arguments, which is sound because
  // the call does not return until its batch is finished.
  Pending mine{campaign, &fields, &who, 0, {}, false};
  std::unique_lock lock(queueMutex_);
  queue_.push_back(&mine);
  // The first to find no writer writes every timing queued, batch by batch,
  // until none waits; the others wait for theirs.
  if (!writing_) {
    writing_ = true;
    while (!queue_.empty()) {
      std::vector<Pending*> batch;
      // Taking the whole queue leaves an empty one for newcomers. If B and C arrive while A's row
      // is being committed, the next round writes both with one commit.
      batch.swap(queue_);
      lock.unlock();
      CommitBatch(batch);
      lock.lock();
      // Set under queueMutex_, which the waiters hold when they test it, so no wake-up is lost.
      // Once the lock is released a waiter may return and its Pending is gone, so the batch must
      // not be touched again.
      for (Pending* p : batch) p->done = true;
      queueDone_.notify_all();
    }
    writing_ = false;
  } else {
    queueDone_.wait(lock, [&] { return mine.done; });
  }
  if (!mine.problem.empty()) throw StoreError{mine.problem};
  return mine.row;
}

bool Store::RemoveTiming(std::int64_t campaign, std::int64_t row, const std::string& who) {
  const std::lock_guard lock(writeMutex_);
  bool changed = false;
  InTransaction(write_, [&] {
    Statement s(write_,
                "UPDATE timings SET removed = ? WHERE id = ? AND campaign = ? AND removed IS NULL");
    s.Bind(1, NowText()).Bind(2, row).Bind(3, campaign);
    s.Step();
    // Zero when the row is unknown, belongs to another campaign or was already removed, so a
    // repeated removal writes no second audit row and keeps the first time.
    changed = sqlite3_changes(write_) == 1;
    if (changed) AddAudit(write_, who, "remove timing", campaign, row, "");
  });
  if (changed) Bump(campaign);
  return changed;
}

std::vector<StoredTiming> Store::Timings(std::int64_t campaign) {
  const std::lock_guard lock(readMutex_);
  Statement s(read_,
              "SELECT id, observer, lat, lon, height, contact, time, sigma, clock, created"
              " FROM timings WHERE campaign = ? AND removed IS NULL ORDER BY id");
  s.Bind(1, campaign);
  std::vector<StoredTiming> all;
  while (s.Step()) {
    // The order of the columns in the SELECT must follow that of the members: 0 is the row, 1 to 8
    // the fields, 9 the time of creation.
    all.push_back(
        {s.Int(0),
         {s.Text(1), s.Text(2), s.Text(3), s.Text(4), s.Text(5), s.Text(6), s.Text(7), s.Text(8)},
         s.Text(9)});
  }
  return all;
}

std::vector<AuditEntry> Store::Audit(std::int64_t campaign) {
  const std::lock_guard lock(readMutex_);
  Statement s(read_,
              "SELECT id, at, who, action, campaign, row, detail FROM audit WHERE campaign = ?"
              " ORDER BY id");
  s.Bind(1, campaign);
  std::vector<AuditEntry> all;
  while (s.Step()) {
    all.push_back({s.Int(0), s.Text(1), s.Text(2), s.Text(3), s.Int(4), s.Int(5), s.Text(6)});
  }
  return all;
}

void Store::Bump(std::int64_t campaign) {
  const std::lock_guard lock(revisionMutex_);
  for (auto& [id, revision] : revisions_) {
    if (id == campaign) {
      ++revision;
      return;
    }
  }
  // Starts at 1, since Revision answers 0 for a campaign not listed; the first change is thus seen
  // as one.
  revisions_.emplace_back(campaign, 1);
}

std::uint64_t Store::Revision(std::int64_t campaign) {
  const std::lock_guard lock(revisionMutex_);
  for (const auto& [id, revision] : revisions_) {
    if (id == campaign) return revision;
  }
  return 0;
}

}  // namespace quorvel::sky::server
