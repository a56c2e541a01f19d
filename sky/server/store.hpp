// The campaigns' database: one SQLite file in WAL mode, its schema versioned
// (PRAGMA user_version) and migrated forward on opening. Every statement is
// prepared with bound parameters. A timing is acknowledged only once its
// transaction has committed; timings arriving together are committed
// together (one writer at a time, the others' rows in its transaction), so
// many submitters share each sync to disk. Every change is written to the
// audit table in the same transaction as the change.
#pragma once

#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::sky::server {

// A campaign as the organiser made it.
struct Campaign {
  std::int64_t id = 0;
  std::string name;
  std::string transit;  // YYYY-MM-DD
  std::string joinCode;
  std::string created;  // UTC, ISO 8601
};

// One timing as submitted, its fields as a timing log's line has them.
struct TimingFields {
  std::string observer, lat, lon, height, contact, time, sigma, clock;
};

struct StoredTiming {
  std::int64_t row = 0;
  TimingFields fields;
  std::string created;
};

// A change, as the audit table keeps it.
struct AuditEntry {
  std::int64_t id = 0;
  std::string at;
  std::string who;     // "organiser", or "join code" and the code
  std::string action;  // "create campaign", "add timing", "remove timing"
  std::int64_t campaign = 0;
  std::int64_t row = 0;  // 0 where none
  std::string detail;
};

// What went wrong with the database, in one line.
struct StoreError {
  std::string message;
};

class Store {
 public:
  // Opens (creating if need be) and migrates the file; throws StoreError.
  explicit Store(const std::string& path);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // The schema's version once opened.
  static constexpr int SchemaVersion = 2;

  Campaign CreateCampaign(const std::string& name, const std::string& transit,
                          const std::string& joinCode);
  std::optional<Campaign> FindCampaign(std::int64_t id);
  std::vector<Campaign> Campaigns();

  // Stores the timing durably and returns its row; throws StoreError.
  std::int64_t AddTiming(std::int64_t campaign, const TimingFields& fields, const std::string& who);
  // Marks the row removed (it stays, with the audit's line); false when the
  // campaign has no such row still in use.
  bool RemoveTiming(std::int64_t campaign, std::int64_t row, const std::string& who);

  // The campaign's timings in use, in the order they came.
  std::vector<StoredTiming> Timings(std::int64_t campaign);
  std::vector<AuditEntry> Audit(std::int64_t campaign);

  // Counts changes of the campaign's timings since the program started: the
  // same number means the same timings.
  std::uint64_t Revision(std::int64_t campaign);

 private:
  struct Pending {
    std::int64_t campaign;
    const TimingFields* fields;
    const std::string* who;
    std::int64_t row = 0;
    std::string problem;
    bool done = false;
  };
  void CommitBatch(std::vector<Pending*>& batch);
  void Bump(std::int64_t campaign);

  sqlite3* write_ = nullptr;  // guarded by writeMutex_
  sqlite3* read_ = nullptr;   // guarded by readMutex_
  std::mutex writeMutex_;
  std::mutex readMutex_;
  std::mutex queueMutex_;
  std::condition_variable queueDone_;
  std::vector<Pending*> queue_;
  bool writing_ = false;
  std::mutex revisionMutex_;
  std::vector<std::pair<std::int64_t, std::uint64_t>> revisions_;
};

}  // namespace quorvel::sky::server
