#include "platform/animation/clip_player.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/animation/animatable.h"
#include "platform/animation/animation_service.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/inspector.h"
#include "platform/core/log.h"
#include "platform/math/lanes.h"

namespace ff {

// ---------------------------------------------------------------- ClipState

float ClipState::NormalizedTime() const {
  const float length = Length();
  return length > 0 ? static_cast<float>(time_ / length) : 0.0f;
}

void ClipState::SetNormalizedTime(float t) {
  time_ = t * Length();
}

void ClipState::SetWeight(float weight) {
  weight_ = weight;
  fading_ = false;
}

void ClipState::SetEnabled(bool enabled) {
  if (enabled && !enabled_) Start();
  if (!enabled) enabled_ = false;
}

void ClipState::Start() {
  enabled_ = true;
  finished_ = false;
  justStarted_ = true;
  startTime_ = Clock::Time();
}

void ClipState::Halt() {
  enabled_ = false;
  time_ = 0;
  weight_ = 0;
  fading_ = false;
  stopWhenFaded_ = false;
  finished_ = false;
}

void ClipState::FadeTo(float target, float fadeTime, bool stopWhenFaded) {
  stopWhenFaded_ = stopWhenFaded;
  if (fadeTime <= 0) {
    weight_ = target;
    fading_ = false;
    if (stopWhenFaded && target <= 0) Halt();
    return;
  }
  fading_ = true;
  targetWeight_ = target;
  fadeRate_ = 1.0f / fadeTime;
}

float ClipState::SampleTime() const {
  const float length = Length();
  if (length <= 0) return 0;
  if (GetWrapMode() == WrapMode::Loop) {
    float t = static_cast<float>(LoopRemainder(time_, length));
    if (t < 0) t += length;
    // The end of a pass shows the last frame rather than the first.
    if (t == 0 && time_ != 0) t = length;
    return t;
  }
  return std::clamp(static_cast<float>(time_), 0.0f, length);
}

// ---------------------------------------------------------------- ClipPlayer: clips

ClipState& ClipPlayer::AddClip(ClipRef newClip, std::string name) {
  if (name.empty()) name = newClip->Name();
  ClipState* state = State(name);
  if (!state) state = states_.emplace_back(std::make_unique<ClipState>()).get();
  state->name_ = std::move(name);
  state->clip_ = std::move(newClip);
  state->channels_.clear();
  const std::vector<Track>& tracks = state->clip_->Tracks();
  state->channels_.reserve(tracks.size());
  // The first clip usually names every channel (a walk moves every bone): room at once.
  if (channels_.empty()) channels_.reserve(tracks.size());
  const size_t known = channels_.size();
  for (const Track& track : tracks) state->channels_.push_back(ChannelFor(track));
  if (channels_.size() > known) namers_.push_back(state->clip_);
  state->cursors_.assign(tracks.size(), 0);
  lonePose_ = {};
  held_ = {};
  return *state;
}

void ClipPlayer::RemoveClip(std::string_view name) {
  std::erase_if(states_, [&](const std::unique_ptr<ClipState>& s) { return s->name_ == name; });
  lonePose_ = {};
  held_ = {};
}

ClipState* ClipPlayer::State(std::string_view name) {
  for (auto& s : states_)
    if (s->name_ == name) return s.get();
  return nullptr;
}

const ClipState* ClipPlayer::State(std::string_view name) const {
  return const_cast<ClipPlayer*>(this)->State(name);
}

int ClipPlayer::ChannelFor(const Track& track) {
  for (size_t i = 0; i < channels_.size(); ++i) {
    const Channel& c = channels_[i];
    if (c.kind == track.kind && c.named->path == track.path && c.named->property == track.property)
      return static_cast<int>(i);
  }
  Channel& c = channels_.emplace_back();
  c.named = &track;
  c.kind = track.kind;
  return static_cast<int>(channels_.size() - 1);
}

ClipState* ClipPlayer::Require(std::string_view name, const char* operation) {
  if (ClipState* s = State(name)) return s;
  if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
    warned_.emplace_back(name);
    Log::Warning(std::string("ClipPlayer on '") + Object().Name() + "': " + operation + " of '" +
                 std::string(name) + "': no such clip");
  }
  return nullptr;
}

// ---------------------------------------------------------------- ClipPlayer: control

bool ClipPlayer::Play(std::string_view name, PlayMode mode) {
  ClipState* state = Require(name, "Play");
  if (!state) return false;
  for (auto& other : states_)
    if (other.get() != state && (mode == PlayMode::StopAll || other->layer_ == state->layer_))
      other->Halt();
  if (!state->enabled_) {
    state->time_ = 0;
    state->Start();
  }
  state->weight_ = 1;
  state->fading_ = false;
  state->stopWhenFaded_ = false;
  return true;
}

bool ClipPlayer::Play() {
  if (!clip) return false;
  if (!State(clip->Name())) AddClip(clip);
  return Play(clip->Name());
}

// The fade under way asked again (a walker asks every frame). A clip already in at full weight
// would only be marked fading until the next step clears it.
bool ClipPlayer::CrossFadeChangesNothing(const ClipState& state, float fadeTime,
                                         PlayMode mode) const {
  if (!(fadeTime > 0) || !state.enabled_ ||
      !(state.FadesAs(1, fadeTime, false) || (!state.fading_ && state.weight_ == 1)))
    return false;
  for (const auto& other : states_)
    if (other.get() != &state && other->enabled_ &&
        (mode == PlayMode::StopAll || other->layer_ == state.layer_) &&
        !other->FadesAs(0, fadeTime, true))
      return false;
  return true;
}

bool ClipPlayer::CrossFade(std::string_view name, float fadeTime, PlayMode mode) {
  ClipState* state = Require(name, "CrossFade");
  if (!state) return false;
  if (CrossFadeChangesNothing(*state, fadeTime, mode)) return true;
  for (auto& other : states_)
    if (other.get() != state && other->enabled_ &&
        (mode == PlayMode::StopAll || other->layer_ == state->layer_))
      other->FadeTo(0, fadeTime, true);
  if (!state->enabled_) {
    state->time_ = 0;
    state->Start();
  }
  state->FadeTo(1, fadeTime, false);
  return true;
}

bool ClipPlayer::Blend(std::string_view name, float targetWeight, float fadeTime) {
  ClipState* state = Require(name, "Blend");
  if (!state) return false;
  if (!state->enabled_) state->Start();
  state->FadeTo(targetWeight, fadeTime, false);
  return true;
}

void ClipPlayer::Stop(std::string_view name) {
  if (ClipState* s = State(name)) s->Halt();
}

void ClipPlayer::Stop() {
  for (auto& s : states_) s->Halt();
}

void ClipPlayer::Rewind(std::string_view name) {
  if (ClipState* s = State(name)) s->time_ = 0;
}

void ClipPlayer::Rewind() {
  for (auto& s : states_) s->time_ = 0;
}

bool ClipPlayer::IsPlaying(std::string_view name) const {
  const ClipState* s = State(name);
  return s && s->enabled_;
}

bool ClipPlayer::IsPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->enabled_; });
}

void ClipPlayer::SyncLayer(int layer) {
  if (!IsSynced(layer)) synced_.push_back({layer, 0});
}

bool ClipPlayer::IsSynced(int layer) const {
  return std::any_of(synced_.begin(), synced_.end(),
                     [&](const SyncedLayer& s) { return s.layer == layer; });
}

// ---------------------------------------------------------------- ClipPlayer: time

void ClipPlayer::Update(float dt) {
  if (held_.state && HeldStep(dt)) return;
  held_ = {};
  WeightTally tally;
  const bool finished = Advance(dt, tally);
  const bool quiet = SamplePose(tally);
  if (finished)
    for (auto& s : states_)
      if (s->finished_) s->Halt();
  HoldIfSettled(quiet);
}

namespace {
// A clip of this length whose sample time stays its length whatever the time moves on to (past
// the end).
bool HoldsItsEnd(const ClipState& s, float length, double time) {
  return s.GetWrapMode() == WrapMode::ClampForever && length > 0 &&
         static_cast<float>(time) >= length;
}
}  // namespace

// Exactly what Advance and SamplePose would do for the held lone clip: its time moves on (its
// sample time stays its length), its weight and share are those of the last sums, so the pose is
// the one applied; with no bone written since, applying it writes nothing.
bool ClipPlayer::HeldStep(float dt) {
  ClipState& s = *held_.state;
  if (states_.size() != 1 || states_[0].get() != &s || !synced_.empty() || !s.enabled_ ||
      s.fading_ || s.justStarted_ || std::bit_cast<uint32_t>(s.weight_) != held_.weightBits ||
      lonePose_.state != &s || s.clip_.get() != held_.clip)
    return false;
  const double time = s.time_ + static_cast<double>(dt) * s.speed_;
  if (!HoldsItsEnd(s, held_.length, time)) return false;
  for (const Channel& c : channels_) {
    if (c.weight <= 0) continue;
    if (!c.bone || !ResolveHandle(c.target.GetHandle()) || c.bone->Version() != c.shownVersion)
      return false;
  }
  s.time_ = time;
  return true;
}

void ClipPlayer::HoldIfSettled(bool quiet) {
  if (!quiet || states_.size() != 1 || !synced_.empty()) return;
  ClipState& s = *states_[0];
  if (!s.enabled_ || s.fading_ || s.justStarted_ || s.finished_ || lonePose_.state != &s ||
      !HoldsItsEnd(s, s.Length(), s.time_))
    return;
  for (Channel& c : channels_)
    if (c.weight > 0) c.shownVersion = c.bone->Version();
  held_ = {&s, std::bit_cast<uint32_t>(s.weight_), s.clip_.get(), s.Length()};
}

void ClipPlayer::WeightTally::Add(ClipState& s) {
  s.effectiveWeight_ = 0;
  if (!s.enabled_ || s.weight_ <= 0) return;
  if (weighted++ == 0) {
    firstLayer = s.layer_;
    first = &s;
  } else if (s.layer_ != firstLayer) {
    oneLayer = false;
  }
  sum += s.weight_;
}

bool ClipPlayer::Advance(float dt, WeightTally& tally) {
  // The clock is read for a clip started this frame only.
  double now = 0;
  bool haveNow = false;
  const bool anySynced = !synced_.empty();
  bool finished = false;
  const auto markFinished = [&finished](ClipState& s) {
    if (s.GetWrapMode() != WrapMode::Once) return;
    // Frame times summed in floating point land a hair short of a whole length.
    constexpr double kEpsilon = 1e-6;
    const double length = s.Length();
    if ((s.speed_ >= 0 && s.time_ >= length - kEpsilon) || (s.speed_ < 0 && s.time_ < 0)) {
      s.finished_ = true;
      finished = true;
    }
  };
  const auto step = [&](ClipState& s) {
    if (!s.enabled_) return;
    if (s.fading_) {
      s.weight_ = math::MoveTowards(s.weight_, s.targetWeight_, s.fadeRate_ * dt);
      if (s.weight_ == s.targetWeight_) {
        s.fading_ = false;
        if (s.stopWhenFaded_ && s.weight_ <= 0) {
          s.Halt();
          return;
        }
      }
    }
    float seconds = dt;
    if (s.justStarted_) {
      if (!haveNow) {
        now = Clock::Time();
        haveNow = true;
      }
      // Started during this frame (after the clock moved): none of this frame's time is its own.
      seconds = std::clamp(static_cast<float>(now - s.startTime_), 0.0f, dt);
      s.justStarted_ = false;
    }
    if (!anySynced || !IsSynced(s.layer_)) s.time_ += static_cast<double>(seconds) * s.speed_;
    // Without synced layers no later step moves this clip's time: its end is judged now.
    if (!anySynced) markFinished(s);
  };
  // Weights and switches are final once a clip has stepped (what follows moves times only):
  // the weighing's first pass rides along.
  for (auto& sp : states_) {
    step(*sp);
    tally.Add(*sp);
  }
  if (anySynced) {
    for (SyncedLayer& layer : synced_) AdvanceSynced(layer.layer, dt);
    for (auto& sp : states_)
      if (sp->enabled_) markFinished(*sp);
  }
  return finished;
}

void ClipPlayer::AdvanceSynced(int layer, float dt) {
  SyncedLayer* sync = nullptr;
  for (SyncedLayer& s : synced_)
    if (s.layer == layer) sync = &s;
  float weight = 0, length = 0, speed = 0;
  int count = 0;
  float plainLength = 0, plainSpeed = 0;
  for (auto& sp : states_) {
    const ClipState& s = *sp;
    if (!s.enabled_ || s.layer_ != layer) continue;
    ++count;
    plainLength += s.Length();
    plainSpeed += s.speed_;
    if (s.weight_ <= 0) continue;
    weight += s.weight_;
    length += s.weight_ * s.Length();
    speed += s.weight_ * s.speed_;
  }
  if (count == 0) return;
  if (weight > 0) {
    length /= weight;
    speed /= weight;
  } else {
    length = plainLength / static_cast<float>(count);
    speed = plainSpeed / static_cast<float>(count);
  }
  if (length > 0) sync->normalizedTime += static_cast<double>(dt) * speed / length;
  for (auto& sp : states_)
    if (sp->enabled_ && sp->layer_ == layer) sp->time_ = sync->normalizedTime * sp->Length();
}

// ---------------------------------------------------------------- ClipPlayer: pose

void ClipPlayer::Sample() {
  WeightTally tally;
  for (auto& s : states_) tally.Add(*s);
  SamplePose(tally);
}

bool ClipPlayer::SamplePose(const WeightTally& tally) {
  ClipState* only = nullptr;
  if (!ComputeWeights(tally, only)) return false;  // no weighted clip: the pose is left as it is
  if (only) {
    // A lone clip at the sample time and weight of the last sums (e.g. one held at its end)
    // would make them again to the bit: they are kept, and only the writes are checked, as
    // something else may have moved a bone since.
    const float t = only->SampleTime();
    const LonePose pose{only, std::bit_cast<uint32_t>(t),
                        std::bit_cast<uint32_t>(only->effectiveWeight_)};
    if (pose.state == lonePose_.state && pose.timeBits == lonePose_.timeBits &&
        pose.weightBits == lonePose_.weightBits)
      return ApplyChannels();
    ClearSums();
    Accumulate(*only, t);
    lonePose_ = pose;
  } else {
    ClearSums();
    for (auto& s : states_)
      if (s->enabled_ && s->effectiveWeight_ > 0) Accumulate(*s, s->SampleTime());
    lonePose_ = {};
  }
  return ApplyChannels();
}

void ClipPlayer::ClearSums() {
  for (Channel& c : channels_) {
    c.sum = Vec4{0};
    c.weight = 0;
  }
}

bool ClipPlayer::ComputeWeights(const WeightTally& tally, ClipState*& only) {
  if (tally.weighted == 0) return false;
  // Usually every weighted clip sits on one layer: the tally is all it takes.
  if (tally.oneLayer) {
    const float scale = tally.sum > 1 ? 1 / tally.sum : 1;
    if (tally.weighted == 1) {
      ClipState& lone = *tally.first;
      lone.effectiveWeight_ = lone.weight_ * scale;
      if (lone.effectiveWeight_ > 0) only = &lone;
      return true;
    }
    for (auto& s : states_)
      if (s->enabled_ && s->weight_ > 0) s->effectiveWeight_ = s->weight_ * scale;
    return true;
  }
  float remaining = 1;
  bool haveLayer = false;
  int layer = 0;
  // Layers from the highest down, each taking what the ones above left.
  while (remaining > 0) {
    bool found = false;
    int next = 0;
    for (auto& s : states_) {
      if (!s->enabled_ || s->weight_ <= 0) continue;
      if ((!haveLayer || s->layer_ < layer) && (!found || s->layer_ > next)) {
        next = s->layer_;
        found = true;
      }
    }
    if (!found) break;
    layer = next;
    haveLayer = true;
    float sum = 0;
    for (auto& s : states_)
      if (s->enabled_ && s->weight_ > 0 && s->layer_ == layer) sum += s->weight_;
    const float scale = sum > 1 ? 1 / sum : 1;
    for (auto& s : states_)
      if (s->enabled_ && s->weight_ > 0 && s->layer_ == layer)
        s->effectiveWeight_ = s->weight_ * scale * remaining;
    remaining *= 1 - std::min(sum, 1.0f);
  }
  return true;
}

void ClipPlayer::Accumulate(ClipState& state, float t) {
  const Clip& clip = *state.clip_;
  const std::vector<Track>& tracks = clip.Tracks();
  // Players in step with another of this clip find the samples of this time kept.
  const Clip::KeptSlot kept = clip.Kept(t);
  for (size_t i = 0; i < tracks.size(); ++i) {
    Channel& c = channels_[static_cast<size_t>(state.channels_[i])];
    __m128 v;
    if (kept.filled) {
      v = lanes::Load(kept.samples[i]);
    } else {
      v = tracks[i].SampleLanes(t, state.cursors_[i]);
      if (kept.samples) lanes::Store(kept.samples[i], v);
    }
    if (c.kind == TrackKind::Rotation) {
      // Keep every quaternion in the first one's hemisphere so the weighted sum blends.
      if (c.weight == 0)
        lanes::Store(c.firstRotation, v);
      else if (lanes::VecDot(lanes::Load(c.firstRotation), v) < 0)
        v = lanes::VecNegate(v);
    }
    // sum += v * weight
    lanes::Store(
        c.sum, _mm_add_ps(lanes::Load(c.sum), _mm_mul_ps(v, lanes::Splat(state.effectiveWeight_))));
    c.weight += state.effectiveWeight_;
  }
  if (!kept.filled) clip.Keep(kept, t);
}

Transform* ClipPlayer::FindTarget(Channel& c) {
  Transform* t = GetTransform().Find(c.named->path);
  c.target = t ? &t->Object() : nullptr;
  c.bone = t;
  return t;
}

bool ClipPlayer::ApplyChannels() {
  bool quiet = true;
  for (Channel& c : channels_) {
    if (c.weight <= 0) continue;
    // The transform found last is kept while its object lives: a registry check rather than a
    // path search.
    Transform* bone = c.bone && ResolveHandle(c.target.GetHandle()) ? c.bone : FindTarget(c);
    if (!bone) {
      quiet = false;  // searched again next time: an object of that path may turn up
      continue;
    }
    // A clip set that covers less than full weight still shows a whole pose.
    const __m128 v = _mm_div_ps(lanes::Load(c.sum), lanes::Splat(c.weight));
    Transform& tr = *bone;
    if (c.kind != TrackKind::Rotation) {
      if (ApplyValue(c, tr, lanes::ToVec4(v))) quiet = false;
      continue;
    }
    // The same pose gives the same rotation, unless something else turned the bone since.
    if (lanes::Equal(v, lanes::Load(c.applied)) &&
        lanes::Equal(lanes::Load(tr.LocalRotation()), lanes::Load(c.appliedRotation)))
      continue;
    quiet = false;
    // Divided by its length, then normalized as the transform's own setter would.
    Quat r;
    if (lanes::PoseRotation(v, r))
      tr.SetNormalizedLocalRotation(r);  // taken as it is: LocalRotation() is r
    else
      r = tr.LocalRotation();
    lanes::Store(c.applied, v);
    c.appliedRotation = r;
  }
  return quiet;
}

bool ClipPlayer::ApplyValue(const Channel& c, Transform& tr, const Vec4& v) {
  switch (c.kind) {
    case TrackKind::Position:
      if (tr.LocalPosition() == Vec3{v}) return false;
      tr.SetLocalPosition(Vec3{v});
      return true;
    case TrackKind::Scale:
      if (tr.LocalScale() == Vec3{v}) return false;
      tr.SetLocalScale(Vec3{v});
      return true;
    case TrackKind::Rotation:  // ApplyChannel's own
      return false;
    case TrackKind::Property:
      for (const auto& comp : tr.Object().Components())
        if (!comp->Removed())
          if (auto* animatable = dynamic_cast<Animatable*>(comp.get()))
            animatable->SetAnimatedValue(c.named->property, v.x);
      return true;  // delivered every time
  }
  return false;
}

// ---------------------------------------------------------------- ClipPlayer: hooks

void ClipPlayer::OnCreate() {
  if (clip && !State(clip->Name())) AddClip(clip);
}

void ClipPlayer::OnEnable() {
  Engine::Current().Service<AnimationService>().Add(*this);
}

void ClipPlayer::OnStart() {
  if (playAutomatically && clip) Play();
}

void ClipPlayer::OnDisable() {
  if (auto* service = Engine::Current().FindService<AnimationService>()) service->Remove(*this);
}

void ClipPlayer::Describe(Inspector& inspector) const {
  std::vector<std::string> clips, playing;
  for (const auto& s : states_) {
    clips.push_back(s->name_);
    if (s->enabled_) playing.push_back(s->name_);
  }
  inspector.Field("clip", clip ? clip->Name() : std::string());
  inspector.Field("clips", clips);
  inspector.Field("playing", playing);
}

}  // namespace ff
