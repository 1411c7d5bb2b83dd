; A B commutes with "ba" and with C, so both are powers of "ba": their lengths are even, and
; |A| + |B| = 3 |C| + 3 is odd.
(set-logic QF_SLIA)
(declare-const A String)
(declare-const B String)
(declare-const C String)
(assert (= (str.++ A B C) (str.++ C A B)))
(assert (= (str.++ A B "ba") (str.++ "ba" A B)))
(assert (= (+ (str.len A) (str.len B)) (+ (* 3 (str.len C)) 3)))
(assert (> (+ (str.len A) (str.len B)) 5))
(check-sat)
