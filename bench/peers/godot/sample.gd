extends Spatial
# The counterpart of the player's sample component with its per-frame lines
# off: counts its updates and fixed steps. The driver (one per scene) ends the
# run after the number of frames given in PEER_FRAMES (0: never) and, when
# PEER_LOG_FRAMES is 1, prints the player's per-frame line so that frames can
# be told apart from the outside.

export var driver = false
var quit_after = 0
var log_frames = false
var update_count = 0
var fixed_update_count = 0


func _ready():
	if driver:
		quit_after = int(OS.get_environment("PEER_FRAMES"))
		log_frames = OS.get_environment("PEER_LOG_FRAMES") == "1"


func _process(_delta):
	update_count += 1
	if log_frames:
		print("SampleComponent.Update %d" % update_count)
	if quit_after > 0 and update_count >= quit_after:
		quit_after = 0
		get_tree().quit()


func _physics_process(_delta):
	fixed_update_count += 1
