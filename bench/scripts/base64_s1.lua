local function work(n, rounds)
  local alpha = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/'
  local byte, char = string.byte, string.char
  local val = {}
  for i = 0, 255 do val[i] = 0 end
  for i = 1, 64 do val[byte(alpha, i)] = i - 1 end
  local parts = {}
  for i = 1, n do
    local k = (i * 13 + i // 7) % 64 + 1
    parts[i] = string.sub(alpha, k, k)
  end
  local enc = table.concat(parts)
  local len = #enc
  local total = 0
  for round = 1, rounds do
    local out = {}
    local i = 1
    while i <= len do
      local c1, c2, c3, c4 = byte(enc, i, i + 3)
      local v = (val[c1] << 18) + (val[c2] << 12) + (val[c3] << 6) + val[c4]
      out[#out + 1] = char(v >> 16, (v >> 8) & 255, v & 255)
      i = i + 4
    end
    local dec = table.concat(out)
    local check = 0
    for i = 1, #dec do check = (check * 7 + byte(dec, i)) % 1000003 end
    total = (total + check + #dec) % 1000000007
  end
  return total
end
print(work(12000, 100))
