// Game component types register themselves from their own .cpp files (ENGINE_REGISTER_COMPONENT);
// the game library is linked whole so none of those registrations is dropped.
namespace game {
/// Version tag of the game's scene data; bumped when stored formats change.
extern const int kGameDataVersion;
const int kGameDataVersion = 1;
} // namespace game
