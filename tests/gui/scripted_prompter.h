// A prompter for tests: records every question with all its fields and gives
// queued answers. A plain message (OK button only) needs no queued answer; any
// other question without one fails the test and is answered Cancel. Answers
// left over when the prompter goes away fail the test too.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "common/prompts.h"

struct Question {
  enum Kind { Message, Files, Text, Choice } kind = Message;
  std::string text;   // message text, prompt, or file dialog message
  std::string title;  // title or caption
  prompts::Icon icon = prompts::Icon::Information;
  prompts::Buttons buttons = prompts::Buttons::Ok;
  prompts::FileRequest files;
  std::string initial;
  std::vector<std::string> choices;
  int initialChoice = 0;  // the choice selected as the dialog opened
};

class ScriptedPrompter : public prompts::Prompter {
 public:
  ScriptedPrompter() { prompts::install(this); }
  ~ScriptedPrompter() override {
    prompts::install(nullptr);
    EXPECT_TRUE(answers.empty()) << answers.size() << " answer(s) not asked for";
  }

  // Queue answers, in the order the questions will come.
  void answerMessage(prompts::Answer a) { answers.push_back({Question::Message, a, {}, {}, {}}); }
  void answerFiles(std::vector<std::string> paths, int filter = 0) {
    answers.push_back({Question::Files, {}, {true, std::move(paths), filter}, {}, {}});
  }
  void cancelFiles() { answers.push_back({Question::Files, {}, {false, {}}, {}, {}}); }
  void answerText(const std::string& text, bool ok = true) {
    answers.push_back({Question::Text, {}, {}, {ok, text}, {}});
  }
  void answerChoice(int index, bool ok = true) {
    answers.push_back({Question::Choice, {}, {}, {}, {ok, index}});
  }

  prompts::Answer message(const std::string& text, const std::string& title, prompts::Icon icon,
                          prompts::Buttons buttons) override {
    Question q;
    q.kind = Question::Message, q.text = text, q.title = title, q.icon = icon, q.buttons = buttons;
    asked.push_back(q);
    if (buttons == prompts::Buttons::Ok &&
        (answers.empty() || answers.front().kind != Question::Message)) {
      return prompts::Answer::Ok;
    }
    Scripted a;
    if (!next(Question::Message, a)) return prompts::Answer::Cancel;
    return a.message;
  }
  prompts::FileChoice chooseFiles(const prompts::FileRequest& request) override {
    Question q;
    q.kind = Question::Files, q.text = request.message, q.files = request;
    asked.push_back(q);
    Scripted a;
    return next(Question::Files, a) ? a.files : prompts::FileChoice{};
  }
  prompts::TextAnswer enterText(const std::string& prompt, const std::string& caption,
                                const std::string& initial) override {
    Question q;
    q.kind = Question::Text, q.text = prompt, q.title = caption, q.initial = initial;
    asked.push_back(q);
    Scripted a;
    return next(Question::Text, a) ? a.text : prompts::TextAnswer{};
  }
  prompts::ChoiceAnswer chooseOne(const std::string& message, const std::string& caption,
                                  const std::vector<std::string>& choices, int initial) override {
    Question q;
    q.kind = Question::Choice, q.text = message, q.title = caption, q.choices = choices;
    q.initialChoice = initial;
    asked.push_back(q);
    Scripted a;
    return next(Question::Choice, a) ? a.choice : prompts::ChoiceAnswer{};
  }

  std::vector<Question> asked;

 private:
  struct Scripted {
    Question::Kind kind = Question::Message;
    prompts::Answer message = prompts::Answer::Cancel;
    prompts::FileChoice files;
    prompts::TextAnswer text;
    prompts::ChoiceAnswer choice;
  };

  bool next(Question::Kind kind, Scripted& out) {
    if (answers.empty() || answers.front().kind != kind) {
      ADD_FAILURE() << "unexpected question: \"" << asked.back().text << "\" / \""
                    << asked.back().title << "\"";
      return false;
    }
    out = answers.front();
    answers.pop_front();
    return true;
  }

  std::deque<Scripted> answers;
};

// Expects one plain message with exactly these texts and icon.
inline void expectMessage(const Question& q, const std::string& text, const std::string& title,
                          prompts::Icon icon) {
  EXPECT_EQ(q.kind, Question::Message);
  EXPECT_EQ(q.text, text);
  EXPECT_EQ(q.title, title);
  EXPECT_EQ(q.icon, icon);
  EXPECT_EQ(q.buttons, prompts::Buttons::Ok);
}

// Expects the question about unsaved edits, with its three answers.
inline void expectSaveQuestion(const Question& q, const std::string& text,
                               const std::string& title) {
  EXPECT_EQ(q.kind, Question::Message);
  EXPECT_EQ(q.text, text);
  EXPECT_EQ(q.title, title);
  EXPECT_EQ(q.icon, prompts::Icon::Warning);
  EXPECT_EQ(q.buttons, prompts::Buttons::SaveDiscardCancel);
}
