#pragma once
// ClipPlayer: plays named clips on its object and the objects below it. Clips sit on layers;
// higher layers take weight first, and within a layer weights above 1 in sum are shared out.
// The animation service advances and samples every enabled player once a frame, after OnFrame,
// on game time (nothing moves while the time scale is 0).
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/clip.h"
#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace ff {

enum class PlayMode { StopSameLayer, StopAll };

inline constexpr float kDefaultFadeTime = 0.3f;

// The playback state of one clip on one player.
class ClipState {
 public:
  const std::string& Name() const { return name_; }
  const Clip& GetClip() const { return *clip_; }
  float Length() const { return clip_->Length(); }
  float Time() const { return static_cast<float>(time_); }
  void SetTime(float seconds) { time_ = seconds; }
  // Time as a fraction of the length (1 at the end of the first pass; above 1 for later loops).
  float NormalizedTime() const;
  void SetNormalizedTime(float t);
  float Speed() const { return speed_; }
  void SetSpeed(float speed) { speed_ = speed; }
  float Weight() const { return weight_; }
  void SetWeight(float weight);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  // Default: the clip's own mode.
  WrapMode GetWrapMode() const {
    return wrapMode_ == WrapMode::Default ? clip_->GetWrapMode() : wrapMode_;
  }
  void SetWrapMode(WrapMode mode) { wrapMode_ = mode; }
  // Weight it is fading towards (its weight when not fading).
  float TargetWeight() const { return fading_ ? targetWeight_ : weight_; }

 private:
  friend class ClipPlayer;
  void Start();
  void Halt();
  void FadeTo(float target, float fadeTime, bool stopWhenFaded);
  // FadeTo with these arguments (fadeTime > 0) would leave this state as it is.
  bool FadesAs(float target, float fadeTime, bool stopWhenFaded) const {
    return fading_ && targetWeight_ == target && fadeRate_ == 1.0f / fadeTime &&
           stopWhenFaded_ == stopWhenFaded;
  }
  float SampleTime() const;

  std::string name_;
  ClipRef clip_;
  double time_ = 0;  // double: long loops and frame sums stay exact enough
  float speed_ = 1;
  float weight_ = 0;
  bool enabled_ = false;
  int layer_ = 0;
  WrapMode wrapMode_ = WrapMode::Default;
  bool fading_ = false;
  float targetWeight_ = 0;
  float fadeRate_ = 0;           // weight per second while fading
  bool stopWhenFaded_ = false;   // faded out by a cross-fade: stops at weight 0
  bool finished_ = false;        // a once clip reached its end this frame: stops after sampling
  bool justStarted_ = false;     // its first advance counts only the game time since the start
  double startTime_ = 0;         // game time of the start
  float effectiveWeight_ = 0;    // share of the pose in the current sample
  std::vector<int> channels_;    // channel of each track of the clip
  std::vector<size_t> cursors_;  // key index of each track at the last sample
};

class ClipPlayer : public Component {
 public:
  ClipRef clip;  // the default clip, played at start when playAutomatically
  bool playAutomatically = true;
  bool alwaysAnimate = false;  // animate when off screen too (every player animates headless)

  // Adds a clip under its own name (or the given one); a clip of the same name is replaced.
  ClipState& AddClip(ClipRef clip, std::string name = {});
  void RemoveClip(std::string_view name);
  size_t ClipCount() const { return states_.size(); }
  ClipState* State(std::string_view name);
  const ClipState* State(std::string_view name) const;
  const std::vector<std::unique_ptr<ClipState>>& States() const { return states_; }

  // Plays the clip at full weight, stopping the others of its layer (or all of them). A clip
  // that is already playing goes on from where it is; a stopped one starts over.
  bool Play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
  bool Play();  // the default clip
  // Fades the clip in and the others of its layer (or all) out over fadeTime, stopping them.
  bool CrossFade(std::string_view name, float fadeTime = kDefaultFadeTime,
                 PlayMode mode = PlayMode::StopSameLayer);
  // Whether CrossFade of this clip would change nothing: that fade is under way (or the clip is
  // in at full weight) and the others it fades out already fade so.
  bool CrossFadeChangesNothing(const ClipState& state, float fadeTime,
                               PlayMode mode = PlayMode::StopSameLayer) const;
  // Moves the clip's weight towards targetWeight over fadeTime (0: at once); others untouched.
  bool Blend(std::string_view name, float targetWeight = 1, float fadeTime = kDefaultFadeTime);
  void Stop(std::string_view name);
  void Stop();
  void Rewind(std::string_view name);
  void Rewind();
  bool IsPlaying(std::string_view name) const;
  bool IsPlaying() const;
  // The clips of the layer run at one normalized time, at the weighted mean of their lengths.
  void SyncLayer(int layer);

  // Moves time and fades on by dt seconds, then applies the pose (called by the service).
  void Update(float dt);
  // Applies the pose of the current times without moving time.
  void Sample();

  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
  void OnDisable() override;
  void Describe(Inspector& inspector) const override;

 private:
  struct Channel {
    // The track that named the channel (its path, kind and property), kept by namers_.
    const Track* named = nullptr;
    TrackKind kind;
    Ref<SceneObject> target;    // looked up again while empty
    Transform* bone = nullptr;  // target's transform, good while target's handle resolves
    Vec4 sum{0};
    float weight = 0;
    Vec4 firstRotation{0};
    // The last pose written and the local value it gave: an unchanged pose is not written
    // again, so the transform's version (and what follows it, e.g. collider syncs) stays.
    Vec4 applied{std::numeric_limits<float>::quiet_NaN()};
    Quat appliedRotation{1, 0, 0, 0};
    uint64_t shownVersion = 0;  // the bone's version when a held pose found it as posed
  };
  ClipState* Require(std::string_view name, const char* operation);
  int ChannelFor(const Track& track);
  // The first pass of the weighing: it clears every clip's share and counts those with weight.
  struct WeightTally {
    size_t weighted = 0;
    ClipState* first = nullptr;
    int firstLayer = 0;
    bool oneLayer = true;
    float sum = 0;
    void Add(ClipState& s);
  };
  bool Advance(float dt, WeightTally& tally);  // true: a once clip reached its end
  void AdvanceSynced(int layer, float dt);
  // true: the pose was applied and nothing written (ApplyChannels).
  bool SamplePose(const WeightTally& tally);
  // false: no clip has weight. `only` is the clip with a share of the pose when there is just
  // one (the usual case), else nullptr.
  bool ComputeWeights(const WeightTally& tally, ClipState*& only);
  void ClearSums();
  void Accumulate(ClipState& state, float time);
  // true: nothing was written, and every channel with weight is a bone found (no property).
  bool ApplyChannels();
  // A held pose (below) is still what the bones show: the update would change nothing.
  bool HeldStep(float dt);
  void HoldIfSettled(bool quiet);
  // true: written or delivered. Not rotations.
  bool ApplyValue(const Channel& channel, Transform& bone, const Vec4& value);
  Transform* FindTarget(Channel& channel);
  bool IsSynced(int layer) const;

  std::vector<std::unique_ptr<ClipState>> states_;
  std::vector<Channel> channels_;
  std::vector<ClipRef> namers_;  // the clips whose tracks named channels
  // The channel sums are those of this lone clip at this sample time and weight.
  struct LonePose {
    const ClipState* state = nullptr;
    uint32_t timeBits = 0;
    uint32_t weightBits = 0;
  } lonePose_;
  // The pose of a lone clip held at its end (e.g. a body that fell) that the last update found
  // already shown, bones untouched since: while its state, weight and the bones' versions stay,
  // an update only moves the clip's time.
  struct Held {
    ClipState* state = nullptr;
    uint32_t weightBits = 0;
    const Clip* clip = nullptr;  // the state's clip then, and its length
    float length = 0;
  } held_;
  struct SyncedLayer {
    int layer;
    double normalizedTime;
  };
  std::vector<SyncedLayer> synced_;
  std::vector<std::string> warned_;  // missing clip names already reported
};

}  // namespace ff
