(declare-fun x () String)
(assert (= x (str.++ (_ char #x41) (_ char #x1F600))))
(check-sat)
(get-model)
