// The moving finger: a word's trace as a finger on glass makes it, from published models of
// aimed movement and touch, with its figures fixed from what is physically plausible (none of
// them comes from a decoder or from its results).
//
// The finger lands on the first key's aim point, settles, then moves to each following aim point
// in a minimum-jerk stroke whose duration Fitts' law gives. A stroke starts before the one before
// it has ended, the earlier the straighter the path goes on, and the two add up: the finger
// slows into a turn and rounds it. At a sharp turn it stops instead, now and then past the key,
// and comes back to it in a corrective stroke. It lifts while still moving, short of the last
// key's aim point. The panel samples its position at a fixed rate with a little jitter in time
// and space, now and then losing a sample, and reports whole units.
//
// Parameters (W = a key's width; time in milliseconds):
//
// | parameter                          | value                  | source                          |
// |------------------------------------|------------------------|---------------------------------|
// | stroke profile                     | 10t^3 - 15t^4 + 6t^5   | minimum jerk, Flash & Hogan     |
// |                                    |                        | 1985                            |
// | stroke duration                    | 83 + 127 log2(A/W + 1) | Fitts' law with the constants   |
// |                                    |                        | measured for stylus tapping on  |
// |                                    |                        | soft keyboards, Zhai, Sue &     |
// |                                    |                        | Accot 2002                      |
// | tempo of a trace                   | x 0.8 to 1.2           | assumed: writers and occasions  |
// | one stroke's duration              | x lognormal, s.d. 0.1  | assumed: movement times vary by |
// |                                    |                        | about a tenth                   |
// | next stroke starts at              | 0.55 + 0.45 x turn of  | overlapping submovements, Flash |
// |                                    | the stroke (0 straight | & Henis 1991; the share assumed |
// |                                    | on, 1 back), +-0.05    |                                 |
// | stop at a turn of                  | 120 degrees or more    | assumed                         |
// | dwell at such a stop               | 20 to 80               | assumed: the finger reverses    |
// | overshoot at such a stop           | half the stops, 5-15 % | primary submovement and its     |
// |                                    | of the stroke, 0.1 to  | correction, Meyer et al. 1988;  |
// |                                    | 0.4 W                  | the figures assumed             |
// | aim scatter                        | Gaussian, s.d. spread  | Azenkot & Zhai 2012: touches    |
// |                                    | across, 1.25 x spread  | scatter more vertically than    |
// |                                    | down                   | horizontally                    |
// | touch offset                       | 0.1 W below the aim    | Henze et al. 2011; Azenkot &    |
// |                                    |                        | Zhai 2012: touches land below   |
// |                                    |                        | the target                      |
// | settling before the first stroke   | 30 to 90               | assumed: the pad flattens as    |
// |                                    |                        | the finger lands                |
// | landing wobble                     | 0.05 to 0.15 W, 12 Hz, | assumed: the contact's centre   |
// |                                    | decaying in 25         | moves as the pad flattens       |
// | lift                               | 0.1 to 0.6 W short of  | assumed: the finger lifts in    |
// |                                    | the last aim point,    | the last stroke's slowing, not  |
// |                                    | after 40 % of the last | at its end                      |
// |                                    | stroke at least        |                                 |
// | a word of one key                  | a drift of 0.05 to     | assumed                         |
// |                                    | 0.15 W in 60 to 120    |                                 |
// | sampling                           | 60 to 100 Hz a trace,  | touch panels' report rates;     |
// |                                    | +-10 % jitter, 2 % of  | jitter and loss assumed         |
// |                                    | samples lost           |                                 |
// | sensor noise                       | Gaussian, s.d. 0.02 W, | assumed: about 0.1 mm on keys   |
// |                                    | rounded to 0.01 W      | 6 mm wide                       |
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "trace/PlanePoint.h"
#include "trace/TraceSynthesis.h"

namespace tracesynthesis {

namespace {

constexpr double kFittsA = 83.0;
constexpr double kFittsB = 127.0;
constexpr double kTempoLeast = 0.8;
constexpr double kTempoMost = 1.2;
constexpr double kDurationSpread = 0.1;
constexpr double kBlendStart = 0.55;
constexpr double kBlendJitter = 0.05;
constexpr double kStopTurn = 0.75;  // (1 - cos) / 2 of 120 degrees
constexpr double kDwellLeast = 20.0;
constexpr double kDwellMost = 80.0;
constexpr double kOvershootChance = 0.5;
constexpr double kOvershootLeast = 0.05;
constexpr double kOvershootMost = 0.15;
constexpr double kOvershootShortest = 0.1;
constexpr double kOvershootLongest = 0.4;
constexpr double kCorrectionBlend = 0.5;  // of the corrective stroke, when the next one starts
constexpr double kVerticalScatter = 1.25;
constexpr double kTouchBelow = 0.1;
constexpr double kSettleLeast = 30.0;
constexpr double kSettleMost = 90.0;
constexpr double kWobbleLeast = 0.05;
constexpr double kWobbleMost = 0.15;
constexpr double kWobbleHz = 12.0;
constexpr double kWobbleDecay = 25.0;
constexpr double kLiftShortLeast = 0.1;
constexpr double kLiftShortMost = 0.6;
constexpr double kLiftDoneLeast = 0.4;
constexpr double kDriftLeast = 0.05;
constexpr double kDriftMost = 0.15;
constexpr double kDriftTimeLeast = 60.0;
constexpr double kDriftTimeMost = 120.0;
constexpr double kRateLeast = 60.0;
constexpr double kRateMost = 100.0;
constexpr double kSampleJitter = 0.1;
constexpr double kSampleLoss = 0.02;
constexpr double kSensorNoise = 0.02;


double minimumJerk(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * t * (10.0 + t * (-15.0 + 6.0 * t));
}

// One submovement: the displacement it adds, from its start over its duration.
struct Stroke {
  Point displacement;
  double start;
  double duration;
};

class MotorFinger {
 public:
  MotorFinger(double spread, uint64_t seed) : random_(seed), spread_(spread * kKeyWidth) {}

  Trace trace(const std::vector<Point>& centres) {
    std::vector<Point> aims;
    for (const Point& centre : centres) {
      aims.push_back(centre + Point{gauss(spread_),
                                  kTouchBelow * kKeyWidth + gauss(kVerticalScatter * spread_)});
    }
    land(aims.front());
    if (aims.size() == 1) {
      const double angle = uniform(0.0, 2.0 * std::numbers::pi);
      const double drift = uniform(kDriftLeast, kDriftMost) * kKeyWidth;
      strokes_.push_back({{drift * std::cos(angle), drift * std::sin(angle)},
                          settle_,
                          uniform(kDriftTimeLeast, kDriftTimeMost)});
      return sample(settle_ + strokes_.back().duration);
    }
    move(aims);
    return sample(liftTime());
  }

 private:
  double gauss(double sigma) {
    return sigma > 0 ? std::normal_distribution<double>(0.0, sigma)(random_) : 0.0;
  }
  double uniform(double least, double most) {
    return std::uniform_real_distribution<double>(least, most)(random_);
  }

  void land(Point at) {
    start_ = at;
    settle_ = uniform(kSettleLeast, kSettleMost);
    wobble_ = uniform(kWobbleLeast, kWobbleMost) * kKeyWidth;
    const double angle = uniform(0.0, 2.0 * std::numbers::pi);
    wobbleWay_ = {std::cos(angle), std::sin(angle)};
  }

  double duration(double amplitude) {
    const double fitts = kFittsA + kFittsB * std::log2(amplitude / kKeyWidth + 1.0);
    return tempo_ * fitts * std::exp(gauss(kDurationSpread));
  }

  // The turn at aim i: 0 straight on, 1 straight back.
  static double turn(const std::vector<Point>& aims, size_t i) {
    const Point in = aims[i] - aims[i - 1], out = aims[i + 1] - aims[i];
    const double n = length(in) * length(out);
    const double cosine = n > 0 ? (in.x * out.x + in.y * out.y) / n : 1.0;
    return (1.0 - cosine) / 2.0;
  }

  void move(const std::vector<Point>& aims) {
    tempo_ = uniform(kTempoLeast, kTempoMost);
    double start = settle_;
    for (size_t i = 1; i < aims.size(); ++i) {
      const Point way = aims[i] - aims[i - 1];
      const double amplitude = length(way);
      const double sharpness = i + 1 < aims.size() ? turn(aims, i) : 0.0;
      const bool stops = sharpness >= kStopTurn;
      Point target = aims[i];
      if (stops && uniform(0.0, 1.0) < kOvershootChance) {
        const double past =
            std::clamp(amplitude * uniform(kOvershootLeast, kOvershootMost),
                       kOvershootShortest * kKeyWidth, kOvershootLongest * kKeyWidth);
        target = aims[i] + past * unit(way);
      }
      const double d = duration(length(target - aims[i - 1]));
      strokes_.push_back({target - aims[i - 1], start, d});
      if (i + 1 == aims.size()) break;
      if (!stops) {
        const double blend = kBlendStart + (1.0 - kBlendStart) * sharpness;
        start += std::min(1.0, blend + uniform(-kBlendJitter, kBlendJitter)) * d;
        continue;
      }
      start += d + uniform(kDwellLeast, kDwellMost);
      if (target.x != aims[i].x || target.y != aims[i].y) {
        const double back = duration(length(target - aims[i]));
        strokes_.push_back({aims[i] - target, start, back});
        start += kCorrectionBlend * back;
      }
    }
  }

  // When the finger lifts: in the last stroke, short of its end while it still moves.
  double liftTime() {
    const Stroke& last = strokes_.back();
    const double reach = length(last.displacement);
    const double shortBy = uniform(kLiftShortLeast, kLiftShortMost) * kKeyWidth;
    const double done = reach > 0 ? std::max(kLiftDoneLeast, 1.0 - shortBy / reach) : 1.0;
    double low = 0.0, high = 1.0;
    for (int step = 0; step < 40; ++step) {
      const double middle = (low + high) / 2.0;
      (minimumJerk(middle) < done ? low : high) = middle;
    }
    return last.start + high * last.duration;
  }

  Point at(double t) const {
    const double fade = std::exp(-t / kWobbleDecay);
    Point p = start_ + (wobble_ * fade * std::cos(2.0 * std::numbers::pi * kWobbleHz * t / 1000.0)) *
                         wobbleWay_;
    for (const Stroke& s : strokes_) {
      p = p + minimumJerk((t - s.start) / s.duration) * s.displacement;
    }
    return p;
  }

  Trace sample(double lift) {
    const double interval = 1000.0 / uniform(kRateLeast, kRateMost);
    Trace trace;
    const auto add = [&](double t) {
      const Point p = at(t);
      trace.x.push_back(static_cast<float>(std::round(p.x + gauss(kSensorNoise * kKeyWidth))));
      trace.y.push_back(static_cast<float>(std::round(p.y + gauss(kSensorNoise * kKeyWidth))));
    };
    add(0.0);
    double t = interval;
    while (t < lift) {
      if (uniform(0.0, 1.0) >= kSampleLoss) add(t);
      t += interval * (1.0 + uniform(-kSampleJitter, kSampleJitter));
    }
    add(lift);
    return trace;
  }

  std::mt19937_64 random_;
  double spread_;  // in keyboard units
  double tempo_ = 1.0;
  Point start_{0, 0};
  double settle_ = 0;
  double wobble_ = 0;
  Point wobbleWay_{1, 0};
  std::vector<Stroke> strokes_;
};

}  // namespace

Trace synthesiseMoving(const KeyboardGeometry& geometry, const std::u16string& word, double spread,
                       uint64_t seed) {
  std::vector<Point> centres;
  for (const KeyCentre& c : keyCentres(geometry, word)) centres.push_back({c.x, c.y});
  if (centres.empty()) return {};
  return MotorFinger(spread, seed).trace(centres);
}

}  // namespace tracesynthesis
