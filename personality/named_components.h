#pragma once
// Components without fields or behaviour of their own: named parts that scenes may carry.
#include "platform/core/component.h"

namespace ff {

class NotUsed_SaveDataToGoogle : public Component {};
class NumberofPersonsScript : public Component {};
class QuestionManager : public Component {};
class TestSendDataWithoutNullValue : public Component {};
class BigFiveFactorModel : public Component {};
class CostumizeYourChar : public Component {};

}  // namespace ff
