// quorvel-sky's pictures of a transit of Venus (sky/figures/), all in one
// include:
//
//   paths     sky/events/paths.hpp                   TransitOn (the three paths)
//   geometry  sky/figures/geometry.hpp        Projection, clipping, axes (pure)
//   drawing   sky/figures/drawing.hpp         looks, Drawing, the labels' texts
//   transit   sky/figures/transit_figure.hpp  TransitFigure (paths, legend, inset)
//   site      sky/figures/site_figure.hpp     SiteFigure (one site's sky, for a class)
//   results   sky/figures/results_figure.hpp  ResultsFigure (each observation's AU)
//   timings   sky/figures/timings_figure.hpp  TimingsFigure (each timing's residual)
//   SVG       sky/figures/svg.hpp             the scene and its SVG text
#pragma once

#include "sky/events/paths.hpp"
#include "sky/figures/drawing.hpp"
#include "sky/figures/geometry.hpp"
#include "sky/figures/results_figure.hpp"
#include "sky/figures/site_figure.hpp"
#include "sky/figures/svg.hpp"
#include "sky/figures/timings_figure.hpp"
#include "sky/figures/transit_figure.hpp"
