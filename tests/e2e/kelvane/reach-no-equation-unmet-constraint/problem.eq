Variables {X}
Terminals {a}
LinConstraint: [>= +1|X|, +1]
Reachability(3)
