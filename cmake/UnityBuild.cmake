# Batched compiling (CMAKE_UNITY_BUILD, on in the test configuration): each library's files are
# compiled eight at a time, so that the headers they share are read once for the batch instead of
# once for each file. The release configuration compiles every file alone.
#
# A file that defines a name of its own at file scope (a status report helper with its module id,
# a constant in an anonymous namespace) which another file of its batch defines too cannot share
# the batch: it is compiled alone here. So are the targets of the system layer, the service and
# the installation, whose files nearly all keep such names.

# ime_compile_alone(<folder> <files...>): files of the targets defined in <folder> (relative to
# the project) that keep out of the batches.
function(ime_compile_alone folder)
  list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/${folder}/)
  set_source_files_properties(${ARGN} DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

set_target_properties(zomcode zomsystem zomsysmem ime_common platform service ime_kj installation
  PROPERTIES UNITY_BUILD OFF)

ime_compile_alone(engine/candidates
  CandidateReranking.cpp ChinesePageDelivery.cpp ChinesePhraseSegmentation.cpp
  ConversionContextPredictions.cpp ConversionPages.cpp ConversionScoring.cpp ElisionSplit.cpp
  InputKeyPreparation.cpp JapanesePhraseSegmentation.cpp KanaCandidateBuilder.cpp
  KanaLatticeCandidates.cpp KanaListFilling.cpp LetterPredictions.cpp NgramScoring.cpp NumberForms.cpp PhrasePredictions.cpp
  SuggestionGeneration.cpp SuggestionPass.cpp WordPredictionOperations.cpp WordSplitPass.cpp
  WordSplitReadings.cpp)
ime_compile_alone(engine/cjk
  ChineseReadingList.cpp JapaneseConverterReading.cpp JapaneseNumerals.cpp KanaLattice.cpp
  SentenceExtraction.cpp
  SentenceLattice.cpp SentenceMatches.cpp)
ime_compile_alone(engine/command
  AutoTextCommands.cpp ContextQueryCommands.cpp DictionaryListCommands.cpp EngineFramework.cpp
  KeyInputCommands.cpp KeyMapCommands.cpp LanguageList.cpp UserWordCommands.cpp
  WordListCommands.cpp components/ContextQueryComponent.cpp components/LearningSwitchComponent.cpp
  components/SuggestionKeyInput.cpp components/SuggestionSecondary.cpp
  components/SuggestionSelection.cpp)
ime_compile_alone(engine/context
  ContextNgramPredictions.cpp LinkFileManager.cpp LinkFileManagerTransform.cpp
  WordMapTransformer.cpp)
ime_compile_alone(engine/core
  EngineCoreCjkWords.cpp EngineCoreImport.cpp EngineCoreKeyMaps.cpp EngineCoreOperations.cpp
  EngineCoreUserWords.cpp
  CommittedWords.cpp EmojiFinder.cpp LanguageTables.cpp NaviWords.cpp PredictionCore.cpp
  PredictionCoreBuild.cpp PredictionCoreCandidates.cpp
  PredictionCoreCjkWords.cpp PredictionCoreContextCharacters.cpp PredictionCoreContextWords.cpp
  ConversionWorkingState.cpp PredictionCoreFollowingWords.cpp PredictionCoreIntents.cpp
  PredictionCoreLearning.cpp PredictionCoreSecondaryCompletion.cpp UserWords.cpp
  WordAssociations.cpp WordLookup.cpp)
ime_compile_alone(engine/dictionary
  DictionaryManagerCompletions.cpp UserDictionaryCorrection.cpp)
ime_compile_alone(engine/keyboard
  KeyboardGeometryBuild.cpp)
ime_compile_alone(tools
  context/DefaultNgramFiles.cpp navi/NaviDefaultData.cpp)
