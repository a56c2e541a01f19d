/*
 * Opens PROJ at run time and wraps one projection in a function from degrees to plane coordinates.
 * OpenProjection loads the library, looks up the routines, creates a context and then the
 * projection, and checks its kinds of input and output, returning a message at the first step that
 * fails. The handles live in a Proj held by shared pointer, which the returned lambda captures, so
 * the library stays open while a copy of that lambda exists.
 */
#include "sky/cli/projection.hpp"

#include <dlfcn.h>
#include <proj.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>

namespace quorvel::sky::cli {

namespace {

// PROJ's shared library as Debian installs it: the run-time package's name
// first (libproj25 for PROJ 9), the development link as a fallback.
constexpr const char* Libraries[] = {"libproj.so.25", "libproj.so"};

// PROJ, opened, with the routines the map calls and one projection.
struct Proj {
  void* library = nullptr;
  // decltype takes the signatures from proj.h without referring to the symbols themselves, so
  // these members need no link to PROJ.
  decltype(&proj_context_create) contextCreate = nullptr;
  decltype(&proj_context_destroy) contextDestroy = nullptr;
  decltype(&proj_log_level) logLevel = nullptr;
  decltype(&proj_context_set_enable_network) enableNetwork = nullptr;
  decltype(&proj_create) create = nullptr;
  decltype(&proj_destroy) destroy = nullptr;
  decltype(&proj_trans) trans = nullptr;
  decltype(&proj_angular_input) angularInput = nullptr;
  decltype(&proj_angular_output) angularOutput = nullptr;
  decltype(&proj_context_errno) contextErrno = nullptr;
  decltype(&proj_context_errno_string) errnoString = nullptr;
  PJ_CONTEXT* context = nullptr;
  PJ* projection = nullptr;

  Proj() = default;
  Proj(const Proj&) = delete;
  Proj& operator=(const Proj&) = delete;
  // The order matters: the projection uses the context, and the code that destroys both lies in
  // the library, so dlclose comes last. The context and the projection are created only after all
  // the routines were found, so a Proj abandoned halfway never calls a null pointer here.
  ~Proj() {
    if (projection != nullptr) destroy(projection);
    if (context != nullptr) contextDestroy(context);
    if (library != nullptr) dlclose(library);
  }
};

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
  // POSIX: a symbol's address converts to a function pointer.
  function = reinterpret_cast<Function>(dlsym(library, name));  // NOLINT
  return function != nullptr;
}

}  // namespace

std::variant<figures::MapProjection, std::string> OpenProjection(const std::string& definition) {
  auto proj = std::make_shared<Proj>();
  for (const char* name : Libraries) {
    proj->library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (proj->library != nullptr) break;
  }
  if (proj->library == nullptr) {
    return std::string("PROJ's library (libproj25) is not installed: the map needs it");
  }
  void* l = proj->library;
  if (!Find(l, "proj_context_create", proj->contextCreate) ||
      !Find(l, "proj_context_destroy", proj->contextDestroy) ||
      !Find(l, "proj_log_level", proj->logLevel) ||
      !Find(l, "proj_context_set_enable_network", proj->enableNetwork) ||
      !Find(l, "proj_create", proj->create) || !Find(l, "proj_destroy", proj->destroy) ||
      !Find(l, "proj_trans", proj->trans) || !Find(l, "proj_angular_input", proj->angularInput) ||
      !Find(l, "proj_angular_output", proj->angularOutput) ||
      !Find(l, "proj_context_errno", proj->contextErrno) ||
      !Find(l, "proj_context_errno_string", proj->errnoString)) {
    return std::string("PROJ's library lacks routines the map needs (PROJ 8 or later)");
  }
  proj->context = proj->contextCreate();
  if (proj->context == nullptr) return std::string("PROJ did not start");
  proj->logLevel(proj->context, PJ_LOG_NONE);  // its messages would go to standard error
  proj->enableNetwork(proj->context, 0);
  proj->projection = proj->create(proj->context, definition.c_str());
  if (proj->projection == nullptr) {
    // The message is copied into the returned string before proj, and the context with it, is
    // destroyed.
    const char* why = proj->errnoString(proj->context, proj->contextErrno(proj->context));
    return "PROJ does not know it (" + std::string(why != nullptr ? why : "no reason given") + ")";
  }
  // Forward input must be in radians and forward output must not be, which turns away a definition
  // that yields angles again.
  if (proj->angularInput(proj->projection, PJ_FWD) == 0 ||
      proj->angularOutput(proj->projection, PJ_FWD) != 0) {
    return std::string("not a projection from longitude and latitude to a plane");
  }
  return figures::MapProjection([proj](maps::LonLat p) -> std::optional<std::array<double, 2>> {
    PJ_COORD in{};
    in.lpzt.lam = p.longitude * M_PI / 180;
    in.lpzt.phi = p.latitude * M_PI / 180;
    const PJ_COORD out = proj->trans(proj->projection, PJ_FWD, in);
    // PROJ gives HUGE_VAL for a point it cannot project, which fails isfinite; such points, and
    // finite ones beyond 1e30, have no place on the plane.
    if (!std::isfinite(out.xy.x) || !std::isfinite(out.xy.y) || std::fabs(out.xy.x) > 1e30 ||
        std::fabs(out.xy.y) > 1e30) {
      return std::nullopt;
    }
    return std::array<double, 2>{out.xy.x, out.xy.y};
  });
}

}  // namespace quorvel::sky::cli
