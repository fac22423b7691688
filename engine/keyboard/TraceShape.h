// TraceShape: what the trace decoder matches words against, reduced from one raw finger trace.
//
// The samples are read as a finger on glass makes them, at a steady rate: the contact settling
// as the finger lands counts as one point, a resting finger's jitter as none, a gap between two
// fast samples is bridged by the curve through the samples around it, and a finger that lifted
// while still moving goes on as far as its slowing says it would have. The trace is then
// resampled at a fixed arc length (a fortieth of its bounding box's diagonal), its corners are
// found with k-cosines over the resampled points and where the finger slowed and turned (however
// gently it rounded the turn), and the points are walked once to
// form key runs (maximal stretches of points on one key) and key points (the first key, the keys
// of corners, the last key; a corner on the key of the key point before it adds none). A finger
// that rounds a turn passes inside the key it aimed at, so a corner's key and point are where the
// straight strokes into and out of the turn meet, when they meet within half a key. Key points
// that lie on a straight line between their neighbours are dropped; what remains are the anchors:
// where the trace starts, turns and ends. Beside them the shape keeps the keys near the trace's
// start, the path length along the anchors and the length windows a word's key path must fit (whole
// word, and a word that covers only part of the trace).
//
// Points come from outside: a coordinate that is not finite, a trace whose points all lie on one
// spot or one so long that its resampling would pass kMaxResampledPoints is refused with 13, so
// the k-cosine table (n x (n / 10 + 1) floats) stays small. A trace none of whose points lies on
// or near a key yields no runs and no anchors.
//
// All key lookups go to the keyboard geometry, which the decoder attaches. Not thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "EngineResult.h"
#include "KeyboardGeometry.h"

struct TracePoint {
  float x;
  float y;
};

struct TraceCorner {
  int32_t index;  // into the resampled points
  float cosine;
};

struct TraceKeyRun {
  const KeyRect* key;
  int32_t lastIndex;  // the run's last resampled point
};

// A key point or an anchor. The weight is 1.0 for the first and last key and for a corner met
// off the keys, else the corner's cosine (near -0.9 a weak corner, near 1 a sharp one). The
// point is where the trace met the key: its first point, the corner, or its last point.
struct TraceKeyPoint {
  const KeyRect* key;
  int32_t runIndex;
  float weight;
  TracePoint point;
};

class TraceShape {
 public:
  static constexpr uint64_t kMaxResampledPoints = 2048;

  TraceShape();
  TraceShape(const TraceShape&) = delete;
  TraceShape& operator=(const TraceShape&) = delete;

  void setGeometry(KeyboardGeometry* geometry) { geometry_ = geometry; }
  const KeyboardGeometry* geometry() const { return geometry_; }

  // 1; 18 null coordinates or no geometry; 13 no points, a coordinate that is not finite, all
  // points on one spot or a resampling beyond kMaxResampledPoints; 16 no memory; the geometry's
  // build failure.
  EngineResult analyse(const float* x, const float* y, uint64_t count, bool korean);
  void clear();

  float spacing() const { return spacing_; }
  const std::vector<TraceKeyRun>& keyRuns() const { return runs_; }
  uint64_t keyRunCount() const { return runCount_; }
  const std::vector<TraceKeyPoint>& anchors() const { return anchors_; }
  uint64_t anchorCount() const { return anchorCount_; }
  bool briefFirstKey() const { return briefFirstKey_ != 0; }
  float pathLength() const { return pathLength_; }
  // How far the finger travelled over the keys: the trace's length from its first point to the
  // end of its last key run (0 without runs).
  float travelledLength() const;
  float wholeLowerBound() const { return wholeLower_; }
  float wholeUpperBound() const { return wholeUpper_; }
  float partialLowerBound() const { return partialLower_; }
  float partialUpperBound() const { return partialUpper_; }
  bool isStartKey(const KeyRect* key) const;
  bool hasTwoAnchors() const { return anchorCount_ == 2; }
  // Exactly two anchors, both in one key row.
  bool hasTwoAnchorsInOneRow() const;

  // Work state of the last analysis, for tests: filled during analyse and emptied at its end.
  const std::vector<TracePoint>& resampledPoints() const { return points_; }
  const std::vector<TraceCorner>& corners() const { return corners_; }
  const std::vector<TraceKeyPoint>& keyPoints() const { return keyPoints_; }

  // The steps of analyse, public so that tests can feed them points directly.
  EngineResult prepareInput();
  EngineResult resample();
  EngineResult findCorners();
  void findSlowTurns();
  void findBriefFirstKey();
  void buildKeyRuns();
  void chooseAnchors();
  void collectStartKeys();
  void computeBounds();
  void setResampled(const std::vector<TracePoint>& points, float spacing, bool korean);

 private:
  const KeyRect* keyUnder(const TracePoint& point) const;
  // Where the finger aimed at the corner at resampled point corner on key: where the strokes
  // into and out of a rounded turn meet; false (aim untouched) when they meet nowhere near.
  bool roundedTurnAim(size_t corner, const KeyRect* key, TracePoint* aim) const;
  uint64_t settledLanding();
  void fillGap(uint64_t i);
  void extendLift(double keyWidth);

  KeyboardGeometry* geometry_ = nullptr;
  float spacing_ = 0;
  std::vector<TracePoint> points_;
  const float* x_ = nullptr;
  const float* y_ = nullptr;
  uint64_t count_ = 0;
  std::vector<TracePoint> input_;  // the samples, their landing settled and their gaps filled
  std::vector<float> sampleArc_;   // each sample's arc length along the samples from the landing
  std::vector<TraceCorner> corners_;
  uint8_t briefFirstKey_ = 0;
  std::vector<TraceKeyRun> runs_;
  std::vector<TraceKeyPoint> keyPoints_;
  std::vector<TraceKeyPoint> anchors_;
  std::vector<uint8_t> startKeys_;  // by key index
  float pathLength_ = 0;
  float wholeLower_ = 0;
  float wholeUpper_ = 0;
  float partialLower_ = 0;
  float partialUpper_ = 0;
  uint64_t runCount_ = 0;
  uint64_t anchorCount_ = 0;
  uint8_t korean_ = 0;
};

// A float coordinate as the integer the geometry's point lookups take: truncated towards zero,
// held within +-2^31 so that no conversion overflows.
int64_t traceKeyCoordinate(float value);

// Whether the middle of three path positions stays when straight stretches are dropped, given
// the offset into it (prev) and out of it (d): it stays unless the two are collinear (their cross
// product truncates to 0) and run the same way; doubling back (cosine at most -0.9) keeps it.
bool traceKeepsTurn(float prevX, float prevY, float dX, float dY);

// The squared distance from where the trace met a key point's key to the centre of key w, as a
// share of the squared distance between the two keys' centres, at most 1 (1 for w the key
// itself). A finger's aim scatters about a key's centre, so a point on the edge towards w makes w
// nearly as likely as the key it lies on: such a point gives a quarter, one at its key's centre
// or beyond the whole.
double traceReachShare(const TraceKeyPoint& point, const KeyRect* w);
