// quorvel-sky's pictures of a transit of Venus (sky/figures/), all in one
// include:
//
//   paths      sky/paths.hpp                   TransitOn (the three paths over the whole transit)
//   geometry   sky/figures/geometry.hpp        Projection, SplitAtHorizon, ClipToBox, axes (pure)
//   drawing    sky/figures/drawing.hpp         looks, Drawing, the labels' texts
//   transit    sky/figures/transit_figure.hpp  TransitFigure (paths, ticks, contacts, legend,
//   inset) results    sky/figures/results_figure.hpp  ResultsFigure (the AU of each observation)
//   SVG        sky/figures/svg.hpp             the scene and its SVG text
#pragma once

#include "sky/figures/drawing.hpp"
#include "sky/figures/geometry.hpp"
#include "sky/figures/results_figure.hpp"
#include "sky/figures/svg.hpp"
#include "sky/figures/transit_figure.hpp"
#include "sky/paths.hpp"
