(declare-fun x () String)
(assert (let ((e (= x "ab")) (k (+ 1 1))) (and e (= (str.len x) k) e)))
(check-sat)
(get-value (x))
