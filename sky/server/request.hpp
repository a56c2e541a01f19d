// The server's requests and answers as plain records, apart from the HTTP
// library: the handlers (api.hpp) take a Request and give a Response, so
// tests and fuzz targets call them without a socket.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quorvel::sky::server {

struct Request {
  std::string method;                                      // GET, POST, DELETE, ...
  std::string path;                                        // decoded, without the query
  std::vector<std::pair<std::string, std::string>> query;  // decoded, in order
  std::string contentType;                                 // the header, as sent
  std::string authorization;                               // the header, as sent
  std::string joinCode;                                    // the X-Join-Code header
  std::string body;
};

struct Response {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  bool cacheable = false;  // a page or style that may be kept an hour
};

// A refusal: the status and one line, as {"error": "..."}.
Response Refusal(int status, const std::string& message);

}  // namespace quorvel::sky::server
