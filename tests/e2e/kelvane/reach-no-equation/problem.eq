Variables {XY}
Terminals {a}
Reachability(3)
